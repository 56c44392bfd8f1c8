#include <thread>

#include "app/config.hpp"
#include "core/utf8.hpp"
#include "platform/executable_path.hpp"
#include "platform/steam_client.hpp"
#include "steam/game_install.hpp"
#include "steam/workshop/client_library.hpp"
#include "steam/workshop/ensure_mods.hpp"

namespace velmora {

ProvisioningHooks launcherProvisioningHooks() {
    ProvisioningHooks hooks;
    hooks.findGame = []() -> Result<std::string> {
        Result<std::filesystem::path> game = findDayZExe(loadConfig());
        if (!game) {
            return game.failure();
        }
        return pathToUtf8(*game);
    };
    hooks.findLibrary = [](const std::filesystem::path& gameExecutable) {
        ClientLibrarySearch search;
        search.gameExecutable = gameExecutable;
        if (Result<std::filesystem::path> launcher = platform::executablePath()) {
            search.launcherFolder = launcher->parent_path();
        }
        // Steam is run through Flatpak exactly when its folder is the Flatpak one.
        std::vector<std::string> steam = platform::steamLaunchCommand();
        search.flatpakSteam = !steam.empty() && steam.front() == "flatpak";
        return steamClientLibrary(search);
    };
    hooks.now = [] { return std::chrono::steady_clock::now(); };
    hooks.pause = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };
    return hooks;
}

Status ensureMods(const std::vector<ModInfo>& mods) {
    return ensureMods(mods, launcherProvisioningHooks());
}

}  // namespace velmora
