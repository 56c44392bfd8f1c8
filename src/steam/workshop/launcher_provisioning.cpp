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
    Result<std::filesystem::path> launcher = platform::executablePath();
    std::filesystem::path launcherFolder = launcher ? launcher->parent_path() : "";
    hooks.findLibrary = [launcherFolder](const std::filesystem::path& gameExecutable) {
        ClientLibrarySearch search;
        search.gameExecutable = gameExecutable;
        search.launcherFolder = launcherFolder;
        // Steam is run through Flatpak exactly when its folder is the Flatpak one.
        std::vector<std::string> steam = platform::steamLaunchCommand();
        search.flatpakSteam = !steam.empty() && steam.front() == "flatpak";
        return steamClientLibrary(search);
    };
    // The helper ships beside the launcher, and in a build folder beside the command line and
    // each program that runs provisioning.
    hooks.helper = workshopHelperBeside(launcher ? *launcher : "velmora-launcher");
    return hooks;
}

Status ensureMods(const std::vector<ModInfo>& mods, const std::vector<std::string>& dlc) {
    return ensureMods(mods, dlc, launcherProvisioningHooks());
}

}  // namespace velmora
