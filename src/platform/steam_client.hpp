#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace velmora::platform {

// The Steam client as this system installs and runs it.

// The Steam folder as the system names it. Windows: the registry's `SteamPath`
// (HKCU\Software\Valve\Steam) with "/" turned into "\", else "Steam не найден в реестре" when
// the key cannot be opened, or the registry's own text when the value is missing or not text.
// Linux, where Steam writes no `SteamPath`: the first of $STEAM_DIR, ~/.steam/root,
// ~/.steam/steam, ~/.local/share/Steam, Flatpak Steam's folder and Snap Steam's folder that
// holds a `steamapps` folder, with links resolved, else a message that says where it looked.
Result<std::filesystem::path> steamFolder();

// The account number of the user signed in to Steam (ActiveProcess\ActiveUser), or 0 when
// none is known. On Linux, where Steam may leave registry.vdf behind when it ends and any user
// may write a pid there, the value counts only while the process named beside it (`pid`) runs
// as the current user and is not the system's first process.
std::uint64_t steamActiveUser();

// The program names and first arguments that have the Steam client start a game, or nothing
// where the launcher starts the game's executable itself (Windows). Linux starts games through
// Steam, which runs them under Proton: `flatpak run com.valvesoftware.Steam` when the Steam
// folder is Flatpak Steam's, else `steam`.
std::vector<std::string> steamLaunchCommand();

// steamLaunchCommand with its program found on PATH as an absolute path (see
// findProgramOnPath), so that starting it in the game folder never starts a program of that
// name lying there.
struct SteamCommand {
    std::filesystem::path program;
    std::vector<std::string> arguments;  // before Steam's own "-applaunch"
};
// Nothing where the launcher starts the game itself; fails with a Russian message naming the
// program when it is on no absolute PATH element.
Result<std::optional<SteamCommand>> steamGameCommand();

}  // namespace velmora::platform
