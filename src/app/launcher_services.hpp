#pragma once

#include "app/app_services.hpp"
#include "community/community_settings.hpp"

namespace velmora {

// All of App's services as the launcher ships them, for the community that `community`
// describes: its web service and game servers, the Discord presence (whose site button leads to
// that same community), Steam and the game, and the Workshop download before a launch with mods.
AppServices launcherServices(const CommunitySettings& community);

}  // namespace velmora
