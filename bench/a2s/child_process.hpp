#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace velmora::bench {

// How a child program ended and what it used.
struct ChildRun {
    int exitStatus = -1;  // -1 when it did not end by itself
    rusage usage{};
};

// Starts `argv` (its first element found on PATH) with its standard output written to `output`,
// and waits for it; nothing when it cannot start.
std::optional<ChildRun> runChild(const std::vector<std::string>& argv,
                                 const std::filesystem::path& output);

// Runs `argv` under `strace -c -f` and returns how many system calls it and its threads made;
// nothing when strace is not installed or the run fails. `scratch` is a file strace may write.
std::optional<long> countSystemCalls(const std::vector<std::string>& argv,
                                     const std::filesystem::path& scratch);

}  // namespace velmora::bench
