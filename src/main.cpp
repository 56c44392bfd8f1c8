#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "app/app.hpp"
#include "app/community_services.hpp"
#include "app/discord_services.hpp"
#include "app/game_services.hpp"
#include "app/window_settings.hpp"
#include "shell/embedded_page.hpp"
#include "steam/workshop/ensure_mods.hpp"
#include "steam/workshop/mod_progress.hpp"

int main() {
    using namespace velmora;
    CommunitySettings community = compiledCommunitySettings();
    AppServices services = communityServices(community);
    addDiscordServices(services, compiledDiscordSettings());
    addGameServices(services, community,
                    [](const std::vector<ModInfo>& mods) { return ensureMods(mods); });
    services.getModProgress = [] { return getModProgress(); };
    App app(std::move(services));
    Status ran = shell::run(launcherWindowSettings(app, shell::embeddedPageFiles()));
    if (!ran) {
        std::cerr << "Error: " << ran.error() << std::endl;
    }
    // Calls may still run on their own threads; they end with the process, unjoined (and
    // without static destructors, which those threads may still be using).
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}
