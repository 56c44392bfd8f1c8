/*
 * Starts from the compiled-in settings and replaces the site and the CA file only where the
 * command line gave them.
 */
#include "community_options.hpp"

#include "app/launcher_services.hpp"

namespace velmora::cli {

AppServices communityServicesFor(const Options& options) {
    CommunitySettings settings = compiledCommunitySettings();
    if (options.site) {
        settings.siteBaseURL = *options.site;
    }
    if (options.caFile) {
        settings.caFile = *options.caFile;
    }
    return launcherServices(settings);
}

}  // namespace velmora::cli
