#pragma once

// What a path leads to, for the Windows files that look at it; only code built for Windows
// alone uses it.

#include <windows.h>

#include <filesystem>
#include <optional>

namespace velmora::platform {

// The file or folder `path` leads to, every junction and symbolic link on the way followed
// (GetFileAttributesW would describe the link itself); nothing when the path is empty, missing,
// or leads nowhere.
std::optional<BY_HANDLE_FILE_INFORMATION> targetInformation(const std::filesystem::path& path);

// What kind of thing the path leads to, links followed: FILE_TYPE_DISK for a file or folder,
// FILE_TYPE_PIPE or FILE_TYPE_CHAR for a pipe or a device; FILE_TYPE_UNKNOWN when it leads
// nowhere.
DWORD targetType(const std::filesystem::path& path);

}  // namespace velmora::platform
