#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace velmora::platform {

// Starts `program` with `arguments` (UTF-8, each reaching the program as one argument) in
// `workingFolder`, with this process's environment, and does not wait for it. A program named
// without a folder is looked up on PATH. Fails with the system's text when it cannot be
// started. Nothing reads a command through a shell: on Windows the command line is quoted by
// the rules CommandLineToArgvW reverses.
Status startDetached(const std::filesystem::path& program,
                     const std::filesystem::path& workingFolder,
                     const std::vector<std::string>& arguments = {});

}  // namespace velmora::platform
