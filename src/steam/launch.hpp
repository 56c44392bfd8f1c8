#pragma once

#include <functional>
#include <vector>

#include "core/records.hpp"
#include "core/result.hpp"
#include "steam/launch_plan.hpp"

namespace velmora {

struct LaunchSteps {
    // Has every mod downloaded and up to date before the game starts, and refuses a DLC the
    // server requires that the player lacks; its failure is the launch's. It is handed the
    // plan's mods (checked, canonical and distinct) and the request's DLC. Left empty, the mods
    // are taken as they are.
    std::function<Status(const std::vector<ModInfo>&, const std::vector<std::string>& dlc)>
        ensureMods;
    // Started once the game has started, and not awaited: the launch report.
    std::function<void()> startReport;
};

// The play button, with one settings snapshot for the whole launch. Finds how games start here
// and the game, and makes the plan (launch_plan.hpp), so that nothing is downloaded, linked or
// started for a launch that would be refused; refuses, by its name, a private mod of the request
// that the game folder lacks; then has the plan's mods provisioned, checks that
// each mod's Workshop folder exists, links the mods into the game folder, starts the program
// and then the launch report. Does not look whether the game already runs.
//
// On Windows the program is DayZ_BE.exe beside the game when it is there, else the game, found
// as findDayZExe finds it. On Linux Steam starts the game under Proton
// (`steam -applaunch 221100 …`, its program found on PATH first), so the links are made where
// Steam's own copy of the game is, and a settings' GamePath that names another copy refuses
// the launch with a message that says so.
Status launchGame(const LaunchRequest& request, const Config& settings, const LaunchSteps& steps);

// The game executable whose folder a launch links the mods into, found as launchGame finds it.
Result<std::filesystem::path> linkedGame(const Config& settings);

}  // namespace velmora
