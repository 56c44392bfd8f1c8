#include "app/community_services.hpp"

#include <memory>

#include "community/a2s/get_servers.hpp"
#include "community/a2s/rules_query.hpp"
#include "community/manifest.hpp"
#include "community/update.hpp"

namespace velmora {

AppServices communityServices(const CommunitySettings& settings) {
    auto cache = std::make_shared<ManifestCache>(settings);
    AppServices services;
    services.getInfo = [cache, version = settings.launcherVersion] {
        return launcherInfo(cache->manifest(), version);
    };
    services.getServers = [cache] { return getServers(cache->manifest().Servers); };
    services.getServerRules = [](const std::string& host, std::int64_t queryPort) {
        return getServerRules(host, queryPort);
    };
    // Fixed now, at start-up, while the system still names the running file E.
    services.performUpdate = [cache, settings, paths = runningUpdatePaths(),
                              options = compiledUpdateOptions()] {
        return performUpdate(settings, cache->snapshot(), paths, options);
    };
    services.cleanupUpdate = [] { cleanupUpdate(); };
    return services;
}

}  // namespace velmora
