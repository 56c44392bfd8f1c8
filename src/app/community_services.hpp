#pragma once

#include <memory>

#include "app/app_services.hpp"
#include "community/community_settings.hpp"
#include "community/manifest.hpp"

namespace velmora {

// App's services backed by the community's web service and game servers: GetInfo, GetServers
// and PerformUpdate share one manifest cache, which keeps its copy beside the settings file;
// GetListProgress watches the refresh GetServers runs and GetUpdateProgress the download
// PerformUpdate runs; GetServerRules asks the one server it is given; the start-up clean-up
// removes what an earlier self-update left.
AppServices communityServices(const CommunitySettings& settings);
// The same, with a manifest cache that the caller shares with services of its own.
AppServices communityServices(const CommunitySettings& settings,
                              std::shared_ptr<ManifestCache> cache);
// The launcher's manifest cache, with its copy beside the settings file.
std::shared_ptr<ManifestCache> launcherManifestCache(const CommunitySettings& settings);

}  // namespace velmora
