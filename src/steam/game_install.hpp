#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace velmora {

// Where Steam and DayZ (Steam application 221100) are installed. Paths are UTF-8 text in the
// system's form: backslashes on Windows, forward slashes on Linux. Nothing is cached: every
// call reads the settings file, the registry and Steam's files afresh.

inline constexpr std::string_view dayzAppId = "221100";

// Steam's own files are a few kilobytes; a larger one is damaged or not Steam's, and is read
// as if it could not be read at all.
inline constexpr std::size_t steamFileLimit = 16 * 1024 * 1024;

// Path elements joined with the system's separator and cleaned: one separator between
// elements, "." dropped, ".." resolved textually.
std::string joinPath(std::string_view base, std::initializer_list<std::string_view> elements);

// The Steam folder, or the error of platform::steamFolder; "/" becomes "\" on Windows.
Result<std::string> steamPath();

// The Steam folder, then every library folder named in steamapps/libraryfolders.vdf, in file
// order, neither checked nor de-duplicated (the file normally names the Steam folder too). Both
// forms of the file count: the current one with "path" keys and the old one whose numbered
// keys hold the paths. Never fails: an unreadable file leaves the Steam folder alone.
std::vector<std::string> steamLibraries(std::string_view steamFolder);

// The game: the settings' GamePath when it names an existing file (whatever its name), else
// steamapps/common/DayZ/DayZ_x64.exe of the first library that also holds
// steamapps/appmanifest_221100.acf. Fails with the Steam error, or with "DayZ не найдена.
// Укажите путь к DayZ_x64.exe в настройках".
Result<std::string> findDayZExe();

// The game's Workshop content folder: three folders up from the executable, then
// workshop/content/221100 (steamapps/workshop/content/221100 of the executable's library).
std::string workshopDir(std::string_view dayzExe);

}  // namespace velmora
