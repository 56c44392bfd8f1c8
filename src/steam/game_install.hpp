#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "core/records.hpp"
#include "core/result.hpp"

namespace velmora {

// Where Steam and DayZ (Steam application 221100) are installed. Nothing is cached: every call
// reads the registry and Steam's files afresh; the settings come as a snapshot from the caller.
// Paths are joined with the system's separator and cleaned: "." dropped, ".." resolved
// textually.

inline constexpr std::string_view dayzAppId = "221100";

// Steam's own files are a few kilobytes; a larger one is damaged or not Steam's, and is read
// as if it could not be read at all.
inline constexpr std::size_t steamFileLimit = 16 * 1024 * 1024;

// The Steam folder, or the error of platform::steamFolder.
Result<std::filesystem::path> steamPath();

// The Steam folder, then every library folder named in steamapps/libraryfolders.vdf, in file
// order and not de-duplicated (the file normally names the Steam folder too). Values are read
// with their escapes; a relative path, which would be taken from wherever the launcher runs, is
// left out. Both forms of the file count: the current one with "path" keys and the old one
// whose numbered keys hold the paths. Never fails: an unreadable file leaves the Steam folder
// alone.
std::vector<std::filesystem::path> steamLibraries(const std::filesystem::path& steamFolder);

// The game as Steam has it: steamapps/common/DayZ/DayZ_x64.exe of the first library of
// steamLibraries that also holds steamapps/appmanifest_221100.acf, the library file read once
// and no list of paths kept, however many libraries it names. Fails with the Steam
// error, or with "DayZ не найдена. Укажите путь к DayZ_x64.exe в настройках".
Result<std::filesystem::path> findSteamDayZExe();

// The game: the settings' GamePath when it names an existing file (whatever its name), else
// findSteamDayZExe.
Result<std::filesystem::path> findDayZExe(const Config& settings);

// The game's Workshop content folder: three folders up from the executable, then
// workshop/content/221100 (steamapps/workshop/content/221100 of the executable's library).
std::filesystem::path workshopDir(const std::filesystem::path& dayzExe);

}  // namespace velmora
