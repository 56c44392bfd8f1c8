#include "community_options.hpp"

#include "app/community_services.hpp"
#include "app/discord_services.hpp"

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
    return services;
}

}  // namespace velmora::cli
