#include "platform/steam_client.hpp"

#include <cerrno>
#include <csignal>
#include <limits>
#include <optional>

#include "core/utf8.hpp"
#include "platform/environment_variables.hpp"
#include "platform/file_existence.hpp"
#include "platform/linux/home_folder.hpp"
#include "platform/user_registry.hpp"

namespace velmora::platform {
namespace {

constexpr std::string_view flatpakApp = "com.valvesoftware.Steam";

struct Candidate {
    std::filesystem::path folder;
    std::string shown;  // as the message names it
};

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

bool running(std::uint64_t id) {
    if (id == 0 || id > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) {
        return false;
    }
    return kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

}  // namespace

Result<std::string> steamFolder() {
    std::string looked;
    for (const Candidate& candidate : candidates()) {
        if (dirExists(candidate.folder / "steamapps")) {
            std::error_code error;
            std::filesystem::path resolved = std::filesystem::canonical(candidate.folder, error);
            return pathToUtf8(error ? candidate.folder : resolved);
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
    if (!user || *user == 0 || !pid || !running(*pid)) {
        return 0;
    }
    return *user;
}

std::vector<std::string> steamLaunchCommand() {
    Result<std::string> steam = steamFolder();
    if (!steam) {
        return {"steam"};
    }
    const std::filesystem::path folder = pathFromUtf8(*steam);
    const std::vector<std::filesystem::path> elements(folder.begin(), folder.end());
    for (std::size_t i = 0; i + 2 < elements.size(); ++i) {
        if (elements[i] == ".var" && elements[i + 1] == "app" && elements[i + 2] == flatpakApp) {
            return {"flatpak", "run", std::string(flatpakApp)};
        }
    }
    return {"steam"};
}

}  // namespace velmora::platform
