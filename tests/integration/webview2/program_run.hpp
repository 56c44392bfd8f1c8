#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmora::testsupport {

struct ProgramRun {
    unsigned long status = 0;
    std::string out;
    std::string error;
    bool timedOut = false;
};

// Runs `program` with `arguments` (none with spaces or quotes), collects what it writes on its
// two output streams (line ends as "\n"), and waits at most a minute before ending it.
// `whileRunning` gets the process id on a thread of its own, to answer what the program shows.
ProgramRun runProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments,
                      const std::function<void(DWORD processId)>& whileRunning = {});

}  // namespace velmora::testsupport
