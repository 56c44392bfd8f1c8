/*
 * Locates the player's Steam, reads its active user and builds the command that starts it.
 * steamFolder tries the candidate folders in order; steamLaunchCommand judges by the folder found
 * whether Steam is a Flatpak, and steamGameCommand looks up that command's program on PATH. The
 * active user comes from the registry and is believed only while the recorded process runs as the
 * current user.
 */
#include "platform/steam_client.hpp"

#include <limits>
#include <optional>

#include "core/utf8.hpp"
#include "platform/environment_variables.hpp"
#include "platform/file_existence.hpp"
#include "platform/linux/home_folder.hpp"
#include "platform/linux/program_search.hpp"
#include "platform/processes.hpp"
#include "platform/user_registry.hpp"

namespace velmora::platform {
namespace {

constexpr std::string_view flatpakApp = "com.valvesoftware.Steam";

struct Candidate {
    std::filesystem::path folder;
    std::string shown;  // as the message names it
};

// The order is the priority: STEAM_DIR goes before the folders under home. Without a home folder
// only STEAM_DIR can remain, so the list may be empty.
std::vector<Candidate> candidates() {
    std::vector<Candidate> list;
    if (std::optional<std::string> steamDir = environmentVariable("STEAM_DIR");
        steamDir && !steamDir->empty()) {
        list.push_back({pathFromUtf8(*steamDir), "$STEAM_DIR (" + *steamDir + ")"});
    }
    std::filesystem::path home = homeFolder();
    if (home.empty()) {
        return list;
    }
    const std::string flatpak = ".var/app/" + std::string(flatpakApp);
    for (std::string relative :
         {std::string(".steam/root"), std::string(".steam/steam"),
          std::string(".local/share/Steam"), flatpak + "/.local/share/Steam",
          flatpak + "/data/Steam", std::string("snap/steam/common/.local/share/Steam")}) {
        list.push_back({home / relative, "~/" + relative});
    }
    return list;
}

// Steam of the player runs as the player; the first process (init, or a container's entry
// point) is never Steam, whoever runs it.
bool playersProcess(std::uint64_t id) {
    return id > 1 && id <= std::numeric_limits<std::uint32_t>::max() &&
           processOwner(static_cast<std::uint32_t>(id)) == ProcessOwner::currentUser;
}

}  // namespace

Result<std::filesystem::path> steamFolder() {
    std::string looked;
    for (const Candidate& candidate : candidates()) {
        // A candidate counts only with a steamapps folder inside, so one that merely exists does
        // not end the search.
        if (dirExists(candidate.folder / "steamapps")) {
            std::error_code error;
            // Following links such as .steam/root lets steamLaunchCommand see the elements of the
            // real path. If that fails, the folder is still usable as it was listed.
            std::filesystem::path resolved = std::filesystem::canonical(candidate.folder, error);
            return error ? candidate.folder : resolved;
        }
        looked += (looked.empty() ? "" : ", ") + candidate.shown;
    }
    return Failure{"Steam не найден: нет папки steamapps ни в одной из папок " + looked,
                   ErrorKind::notFound};
}

std::uint64_t steamActiveUser() {
    Result<UserRegistryKey> key = UserRegistryKey::open("Software\\Valve\\Steam\\ActiveProcess");
    if (!key) {
        return 0;
    }
    Result<std::uint64_t> user = key->number("ActiveUser");
    Result<std::uint64_t> pid = key->number("pid");
    // Zero stands for no active user: a missing value, a recorded pid of 0 or 1, and a process
    // that has ended or belongs to another user all lead to it.
    if (!user || *user == 0 || !pid || !playersProcess(*pid)) {
        return 0;
    }
    return *user;
}

std::vector<std::string> steamLaunchCommand() {
    Result<std::filesystem::path> folder = steamFolder();
    if (!folder) {
        return {"steam"};
    }
    const std::vector<std::filesystem::path> elements(folder->begin(), folder->end());
    // Looks for three elements in a row: in /home/u/.var/app/com.valvesoftware.Steam/data/Steam
    // they match at i = 3, the root being element 0. Adding 2 to i, rather than taking 2 from the
    // size, keeps short paths from wrapping below zero.
    for (std::size_t i = 0; i + 2 < elements.size(); ++i) {
        if (elements[i] == ".var" && elements[i + 1] == "app" && elements[i + 2] == flatpakApp) {
            return {"flatpak", "run", std::string(flatpakApp)};
        }
    }
    return {"steam"};
}

Result<std::optional<SteamCommand>> steamGameCommand() {
    std::vector<std::string> command = steamLaunchCommand();
    Result<std::filesystem::path> program = findProgramOnPath(command.front());
    if (!program) {
        return Failure{"Не удалось запустить Steam: программа " + command.front() +
                           " не найдена ни в одной папке из PATH",
                       ErrorKind::notFound};
    }
    // The program goes in by its full path and the rest as arguments: "run" and the app id for a
    // Flatpak, none for plain steam.
    return std::optional<SteamCommand>(
        SteamCommand{*program, std::vector<std::string>(command.begin() + 1, command.end())});
}

}  // namespace velmora::platform
