#include "app/community_services.hpp"

#include <memory>

#include "community/a2s/rules_query.hpp"
#include "community/manifest.hpp"
#include "community/server_list.hpp"
#include "community/update.hpp"
#include "platform/settings_folder.hpp"

namespace velmora {

AppServices communityServices(const CommunitySettings& settings) {
    return communityServices(settings, launcherManifestCache(settings));
}

std::shared_ptr<ManifestCache> launcherManifestCache(const CommunitySettings& settings) {
    ManifestCacheOptions cacheOptions;
    cacheOptions.copyFile = platform::settingsFolder() / "VelmoraLauncher" / "manifest.json";
    return std::make_shared<ManifestCache>(settings, std::move(cacheOptions));
}

AppServices communityServices(const CommunitySettings& settings,
                              std::shared_ptr<ManifestCache> cache) {
    auto list = std::make_shared<ServerList>(cache);
    auto updateProgress = std::make_shared<UpdateProgressRecord>();
    UpdateOptions updateOptions = compiledUpdateOptions();
    updateOptions.progress = updateProgress;

    AppServices services;
    services.getInfo = [cache, version = settings.launcherVersion] {
        return launcherInfo(cache->snapshot(), version);
    };
    services.getServers = [list] { return list->refresh(); };
    services.getListProgress = [list] { return list->progress(); };
    services.getServerRules = [](const std::string& host, std::int64_t queryPort) {
        return getServerRules(host, queryPort);
    };
    // Fixed now, at start-up, while the system still names the running file E.
    services.performUpdate = [cache, settings, paths = runningUpdatePaths(),
                              options = std::move(updateOptions)] {
        return performUpdate(settings, cache->snapshot(), paths, options);
    };
    services.getUpdateProgress = [updateProgress] { return updateProgress->get(); };
    services.cleanupUpdate = [] { cleanupUpdate(); };
    return services;
}

}  // namespace velmora
