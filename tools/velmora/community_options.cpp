#include "community_options.hpp"

#include "app/community_services.hpp"
#include "app/discord_services.hpp"
#include "app/game_services.hpp"
#include "steam/workshop/ensure_mods.hpp"
#include "steam/workshop/mod_progress.hpp"

namespace velmora::cli {

AppServices communityServicesFor(const Options& options) {
    CommunitySettings settings = compiledCommunitySettings();
    if (options.site) {
        settings.siteBaseURL = *options.site;
    }
    if (options.caFile) {
        settings.caFile = *options.caFile;
    }
    AppServices services = communityServices(settings);
    DiscordSettings discord = compiledDiscordSettings();
    discord.siteBaseURL = settings.siteBaseURL;
    addDiscordServices(services, discord);
    addGameServices(services, settings,
                    [](const std::vector<ModInfo>& mods) { return ensureMods(mods); });
    services.getModProgress = [] { return getModProgress(); };
    return services;
}

}  // namespace velmora::cli
