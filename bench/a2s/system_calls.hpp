#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmora::bench {

// Starts `argv` (its first element found on PATH) with its standard output thrown away, waits
// for it and returns whether it ended with status 0.
bool runQuietly(const std::vector<std::string>& argv);

// Runs `argv` under `strace -c -f` and returns how many system calls it and its threads made;
// nothing when strace is not installed or the run fails. `scratch` is a file strace may write.
std::optional<long> countSystemCalls(const std::vector<std::string>& argv,
                                     const std::filesystem::path& scratch);

}  // namespace velmora::bench
