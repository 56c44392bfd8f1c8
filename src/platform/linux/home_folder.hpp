#pragma once

#include <filesystem>

namespace velmora::platform {

// The user's home folder: $HOME, else the password database's entry, else empty.
std::filesystem::path homeFolder();

}  // namespace velmora::platform
