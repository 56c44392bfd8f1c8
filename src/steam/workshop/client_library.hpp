#pragma once

#include <filesystem>

#include "core/result.hpp"

namespace velmora {

// What decides which Steam client library provisioning loads.
struct ClientLibrarySearch {
    std::filesystem::path gameExecutable;
    // Linux only: the second place to look, where a community's Linux package puts the library.
    std::filesystem::path launcherFolder;
    // Linux only: the native library is known to crash against Steam installed as a Flatpak.
    bool flatpakSteam = false;
};

// The full path of the Steam client library. On Windows it is the game's own steam_api64.dll.
// Under Linux the game runs in Proton and ships only that Windows file, so the native
// libsteam_api.so is taken from the game folder, else from the launcher's folder. Only a
// regular file counts: a FIFO or a device under that name would hold the load for ever.
Result<std::filesystem::path> steamClientLibrary(const ClientLibrarySearch& search);

}  // namespace velmora
