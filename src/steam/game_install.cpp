#include "steam/game_install.hpp"

#include <algorithm>

#include "app/config.hpp"
#include "core/key_values.hpp"
#include "core/text.hpp"
#include "core/utf8.hpp"
#include "platform/file_existence.hpp"
#include "platform/read_regular_file.hpp"
#include "platform/steam_client.hpp"
#include "steam/vdf_patterns.hpp"

namespace velmora {
namespace {

constexpr std::string_view dayzNotFound =
    "DayZ не найдена. Укажите путь к DayZ_x64.exe в настройках";

// Paths in Steam's files and registry may be written with "/" on Windows.
std::string withSystemSeparators(std::string path) {
    if constexpr (std::filesystem::path::preferred_separator == '\\') {
        std::replace(path.begin(), path.end(), '/', '\\');
    }
    return path;
}

// VDF writes each backslash twice; a backslash that directly follows one that was kept is the
// second of a pair and is dropped.
std::string undoubleBackslashes(std::string_view value) {
    std::string path;
    bool keptBackslash = false;
    for (char c : value) {
        if (c == '\\' && keptBackslash) {
            keptBackslash = false;
            continue;
        }
        keptBackslash = c == '\\';
        path += c;
    }
    return path;
}

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

// The old form of libraryfolders.vdf: "LibraryFolders" { "1" "D:\\Games" ... }.
std::vector<std::string> numberedLibraries(std::string_view text) {
    constexpr std::string_view top[] = {"LibraryFolders"};
    std::vector<std::string> paths;
    if (std::optional<KeyValuePairs> pairs = keyValuesBlock(text, top)) {
        for (const auto& [key, value] : *pairs) {
            if (allDigits(key) && !value.empty()) {
                paths.push_back(value);
            }
        }
    }
    return paths;
}

}  // namespace

std::string joinPath(std::string_view base, std::initializer_list<std::string_view> elements) {
    std::filesystem::path path = pathFromUtf8(base);
    for (std::string_view element : elements) {
        path /= pathFromUtf8(element);
    }
    return pathToUtf8(path.lexically_normal());
}

Result<std::string> steamPath() {
    Result<std::string> folder = platform::steamFolder();
    if (!folder) {
        return folder;
    }
    return withSystemSeparators(std::move(*folder));
}

std::vector<std::string> steamLibraries(std::string_view steamFolder) {
    std::vector<std::string> libraries{std::string(steamFolder)};
    Result<std::string> text = platform::readRegularFile(
        pathFromUtf8(joinPath(steamFolder, {"steamapps", "libraryfolders.vdf"})), steamFileLimit);
    if (!text) {
        return libraries;
    }
    std::vector<std::string_view> values = libraryPathPattern.findAll(*text);
    std::vector<std::string> numbered;
    if (values.empty()) {
        numbered = numberedLibraries(*text);
        values.assign(numbered.begin(), numbered.end());
    }
    for (std::string_view value : values) {
        libraries.push_back(withSystemSeparators(undoubleBackslashes(value)));
    }
    return libraries;
}

Result<std::string> findDayZExe() {
    Config settings = loadConfig();
    if (!settings.GamePath.empty() && platform::fileExists(pathFromUtf8(settings.GamePath))) {
        return settings.GamePath;
    }
    Result<std::string> steam = steamPath();
    if (!steam) {
        return steam;
    }
    const std::string manifest = "appmanifest_" + std::string(dayzAppId) + ".acf";
    for (const std::string& library : steamLibraries(*steam)) {
        std::string exe = joinPath(library, {"steamapps", "common", "DayZ", "DayZ_x64.exe"});
        if (platform::fileExists(pathFromUtf8(joinPath(library, {"steamapps", manifest}))) &&
            platform::fileExists(pathFromUtf8(exe))) {
            return exe;
        }
    }
    return Failure{std::string(dayzNotFound), ErrorKind::notFound};
}

std::string workshopDir(std::string_view dayzExe) {
    std::filesystem::path folder = pathFromUtf8(dayzExe).lexically_normal();
    for (int level = 0; level < 3; ++level) {
        folder = folder.parent_path();
    }
    return joinPath(pathToUtf8(folder), {"workshop", "content", dayzAppId});
}

}  // namespace velmora
