#pragma once

#include <filesystem>

namespace velmora::platform {

// The user's folder for application settings: the roaming AppData folder on Windows; on Linux
// $AppData when set, else $XDG_CONFIG_HOME, else ~/.config. When none is known, "." (the
// current working folder).
std::filesystem::path settingsFolder();

}  // namespace velmora::platform
