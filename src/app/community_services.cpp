/*
 * Fills in the services for the server list, the launcher's version and the self-update, and
 * leaves the others, such as those for the game and Discord, empty. The lambdas share one manifest
 * cache, one server list and one progress record through shared pointers, so these live as long as
 * a copy of the services does. getServers and performUpdate do the work, while the two progress
 * services read the same objects from other threads.
 */
#include "app/community_services.hpp"

#include <memory>
#include <mutex>
#include <string>

#include "community/a2s/rules_query.hpp"
#include "community/manifest.hpp"
#include "community/server_list.hpp"
#include "community/update.hpp"
#include "core/log.hpp"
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
    // Has to be set before the options move into performUpdate, as getUpdateProgress reads this
    // same record.
    updateOptions.progress = updateProgress;

    // The page asks often; the log hears of the update check when its answer changes.
    struct CheckLogged {
        std::mutex lock;
        std::string answer;
    };
    // Held by pointer because std::function needs a copyable callable and a mutex cannot be
    // copied; copies of the service also share the last answer this way.
    auto logged = std::make_shared<CheckLogged>();
    AppServices services;
    services.getInfo = [cache, logged, version = settings.launcherVersion] {
        LauncherInfo info = launcherInfo(cache->snapshot(), version);
        // Versions 1.2.0 and 1.3.0 give, for example, "update check: this is 1.2.0, the community
        // offers 1.3.0, an update is available".
        std::string answer = "update check: this is " + info.CurrentVersion + ", the community " +
                             (info.LatestVersion.empty() ? std::string("names no version")
                                                         : "offers " + info.LatestVersion) +
                             (info.UpdateAvailable ? ", an update is available" : "");
        // Covers both the comparison and the store, so two calls at once with the same new answer
        // log it once.
        std::lock_guard lock(logged->lock);
        if (answer != logged->answer) {
            logLine(answer);
            logged->answer = std::move(answer);
        }
        return info;
    };
    services.getServers = [list] { return list->refresh(); };
    services.getListProgress = [list] { return list->progress(); };
    services.getServerRules = [](const std::string& host, std::int64_t queryPort) {
        return getServerRules(host, queryPort);
    };
    // Fixed now, at start-up, while the system still names the running file E.
    services.performUpdate = [cache, settings, paths = runningUpdatePaths(),
                              options = std::move(updateOptions)] {
        // The snapshot is taken when the update is asked for, not when the services are built.
        return performUpdate(settings, cache->snapshot(), paths, options);
    };
    services.getUpdateProgress = [updateProgress] { return updateProgress->get(); };
    services.cleanupUpdate = [] { cleanupUpdate(); };
    return services;
}

}  // namespace velmora
