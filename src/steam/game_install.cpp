/*
 * Locates the game by walking Steam's library folders, and derives the Workshop folder from the
 * executable's path. forEachLibrary is the single walk behind both steamLibraries, which collects
 * each folder, and findSteamDayZExe, which stops at the first one holding the game. findDayZExe
 * tries the configured path before that search. No state is kept between calls, so a library added
 * in Steam is seen by the next one.
 */
#include "steam/game_install.hpp"

#include <algorithm>
#include <functional>
#include <optional>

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

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

// The old form of libraryfolders.vdf: "LibraryFolders" { "1" "D:\\Games" ... }.
std::vector<std::string> numberedLibraries(std::string_view text) {
    constexpr std::string_view top[] = {"LibraryFolders"};
    std::vector<std::string> paths;
    if (std::optional<KeyValuePairs> pairs = keyValuesBlock(text, top)) {
        for (const auto& [key, value] : *pairs) {
            // The block may hold other settings beside the libraries; only a key made wholly of
            // digits marks a path.
            if (allDigits(key) && !value.empty()) {
                paths.push_back(value);
            }
        }
    }
    return paths;
}

// Calls `visit` with the Steam folder, then with each absolute library folder that the file
// names, in file order, until `visit` answers true. Each value is read into one buffer and
// handed on as a path only once, whatever the number of libraries a file names.
void forEachLibrary(const std::filesystem::path& steamFolder,
                    const std::function<bool(const std::filesystem::path&)>& visit) {
    // The Steam folder comes before the file is read, so a visitor satisfied here costs no read,
    // and an unreadable file still leaves this one folder visited.
    if (visit(steamFolder)) {
        return;
    }
    Result<std::string> text =
        platform::readRegularFile(steamFolder / "steamapps" / "libraryfolders.vdf", steamFileLimit);
    if (!text) {
        return;
    }
    std::vector<std::string_view> values = libraryPathPattern.findAll(*text);
    std::vector<std::string> numbered;
    // The old form is tried only when the current pattern matches nothing, so the two forms are
    // never mixed.
    if (values.empty()) {
        numbered = numberedLibraries(*text);
        // These views point into `numbered`, as the earlier ones point into `text`; both must stay
        // alive and unchanged until the loop ends.
        values.assign(numbered.begin(), numbered.end());
    }
    std::filesystem::path folder;
    for (std::string_view value : values) {
        // The same path object is refilled on each round, so a visitor that wants to keep a folder
        // has to copy it.
        folder = pathFromUtf8(vdfUnescape(value));
        // Steam may write "/" on Windows.
        if (folder.is_absolute() && visit(folder.make_preferred())) {
            return;
        }
    }
}

}  // namespace

Result<std::filesystem::path> steamPath() {
    return platform::steamFolder();
}

std::vector<std::filesystem::path> steamLibraries(const std::filesystem::path& steamFolder) {
    std::vector<std::filesystem::path> libraries;
    forEachLibrary(steamFolder, [&](const std::filesystem::path& library) {
        libraries.push_back(library);
        return false;
    });
    return libraries;
}

Result<std::filesystem::path> findSteamDayZExe() {
    Result<std::filesystem::path> steam = steamPath();
    if (!steam) {
        return steam;
    }
    const std::filesystem::path manifest =
        std::filesystem::path("steamapps") / ("appmanifest_" + std::string(dayzAppId) + ".acf");
    const std::filesystem::path game =
        std::filesystem::path("steamapps") / "common" / "DayZ" / "DayZ_x64.exe";
    std::optional<std::filesystem::path> found;
    forEachLibrary(*steam, [&](const std::filesystem::path& library) {
        // The manifest is asked for first: a library with a game folder but no manifest is passed
        // over, and the search goes on to the next.
        if (!platform::fileExists(library / manifest)) {
            return false;
        }
        std::filesystem::path exe = (library / game).lexically_normal();
        if (!platform::fileExists(exe)) {
            return false;
        }
        found = std::move(exe);
        return true;
    });
    if (!found) {
        return Failure{std::string(dayzNotFound), ErrorKind::notFound};
    }
    return *found;
}

Result<std::filesystem::path> findDayZExe(const Config& settings) {
    if (!settings.GamePath.empty()) {
        std::filesystem::path configured = pathFromUtf8(settings.GamePath);
        // A configured path that no longer exists is not an error; the search falls through to
        // Steam's copy.
        if (platform::fileExists(configured)) {
            return configured;
        }
    }
    return findSteamDayZExe();
}

std::filesystem::path workshopDir(const std::filesystem::path& dayzExe) {
    // For D:/Games/steamapps/common/DayZ/DayZ_x64.exe the three parents are DayZ, common and
    // steamapps, giving D:/Games/steamapps/workshop/content/221100. Normalising first keeps a "."
    // or ".." in the path from being counted as one of the three folders.
    return (dayzExe.lexically_normal().parent_path().parent_path().parent_path() / "workshop" /
            "content" / dayzAppId)
        .lexically_normal();
}

}  // namespace velmora
