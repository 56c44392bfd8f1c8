#pragma once

#include <filesystem>

#include "core/result.hpp"

namespace velmora::platform {

// Makes `link` a new folder that leads to the folder `target`: a junction on Windows, set
// directly with DeviceIoControl(FSCTL_SET_REPARSE_POINT), a symbolic link on Linux. No command
// interpreter is ever started, so no path can be read as a command. A relative target is taken
// from the current folder. Fails with the system's text when `link` is taken or the link cannot
// be made, and then leaves nothing behind.
Status makeDirectoryLink(const std::filesystem::path& link, const std::filesystem::path& target);

}  // namespace velmora::platform
