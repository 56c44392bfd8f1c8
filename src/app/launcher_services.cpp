#include "app/launcher_services.hpp"

#include "app/community_services.hpp"
#include "app/discord_services.hpp"
#include "app/game_services.hpp"
#include "steam/workshop/ensure_mods.hpp"
#include "steam/workshop/mod_progress.hpp"

namespace velmora {

AppServices launcherServices(const CommunitySettings& community) {
    AppServices services = communityServices(community);
    DiscordSettings discord = compiledDiscordSettings();
    discord.siteBaseURL = community.siteBaseURL;
    addDiscordServices(services, discord);
    addGameServices(services, community,
                    [](const std::vector<ModInfo>& mods, const std::vector<std::string>& dlc) {
                        return ensureMods(mods, dlc);
                    });
    services.getModProgress = [] { return getModProgress(); };
    services.cancelLaunch = [] { cancelProvisioning(); };
    return services;
}

}  // namespace velmora
