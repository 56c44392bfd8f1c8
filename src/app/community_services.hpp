#pragma once

#include "app/app_services.hpp"
#include "community/community_settings.hpp"

namespace velmora {

// App's services backed by the community's web service and game servers: GetInfo, GetServers
// and PerformUpdate share one manifest cache, GetServerRules asks the one server it is given, and
// the start-up clean-up removes what an earlier self-update left.
AppServices communityServices(const CommunitySettings& settings);

}  // namespace velmora
