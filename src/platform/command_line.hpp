#pragma once

#include <string>
#include <vector>

namespace velmora::platform {

// The program's arguments after its name, as UTF-8 whatever the system's code page: `argv` on
// Linux, the wide command line on Windows (where `argv` has lost what the code page cannot
// hold).
std::vector<std::string> commandLineArguments(int argc, char** argv);

}  // namespace velmora::platform
