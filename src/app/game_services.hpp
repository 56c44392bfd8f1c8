#pragma once

#include <functional>

#include "app/app_services.hpp"
#include "community/community_settings.hpp"

namespace velmora {

// Has a server's Workshop mods downloaded and up to date before the game starts, and refuses a
// DLC of `dlc` the player lacks.
using EnsureMods =
    std::function<Status(const std::vector<ModInfo>&, const std::vector<std::string>& dlc)>;

// Fills App's services backed by Steam and the installed game: DetectGame, GetSteamUser,
// LaunchGame and LaunchGameWithRules (each records the server of a successful launch in the
// settings file, and its mods in the launcher's record of Workshop items), GetLaunchNotice,
// IsGameRunning, WaitForGameRunning and StopGame, with finishPendingWork for the launch reports that a successful
// launch starts towards the community service of `community`. Without `ensureMods` a server
// with mods cannot be joined in this build.
void addGameServices(AppServices& services, const CommunitySettings& community,
                     EnsureMods ensureMods = {});

}  // namespace velmora
