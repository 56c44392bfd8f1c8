#include "community_options.hpp"

#include "app/community_services.hpp"

namespace velmora::cli {

AppServices communityServicesFor(const Options& options) {
    CommunitySettings settings = compiledCommunitySettings();
    if (options.site) {
        settings.siteBaseURL = *options.site;
    }
    if (options.caFile) {
        settings.caFile = *options.caFile;
    }
    return communityServices(settings);
}

}  // namespace velmora::cli
