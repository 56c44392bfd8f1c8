#include "app/community_services.hpp"

#include <memory>

#include "community/a2s/get_servers.hpp"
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
    services.performUpdate = [cache, settings](const std::function<void()>& requestQuit) {
        return performUpdate(settings, cache->snapshot(), requestQuit);
    };
    services.cleanupUpdate = [] { cleanupUpdate(); };
    return services;
}

}  // namespace velmora
