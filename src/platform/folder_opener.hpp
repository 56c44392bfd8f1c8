#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace velmora::platform {

// The program that shows a folder in the system's file manager, and its arguments, the folder
// being one of them whole: on Linux xdg-open (gio when it is missing) found on the absolute
// folders of PATH; on Windows explorer.exe of the Windows folder. Nothing reads it through a
// shell.
struct FolderOpener {
    std::filesystem::path program;
    std::vector<std::string> arguments;
};

// Fails with a Russian text when no such program is there.
Result<FolderOpener> folderOpener(const std::filesystem::path& folder);

// Starts folderOpener's program, and does not wait for it.
Status openFolder(const std::filesystem::path& folder);

}  // namespace velmora::platform
