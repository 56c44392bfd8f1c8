#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/records.hpp"
#include "core/result.hpp"

namespace velmora {

// Starts DayZ connected to host:port with the player's name (`nick`, else the settings' nick)
// and the settings' extra parameters, the server's mods linked into the game folder, and does
// not wait for it. On Windows the program is DayZ_BE.exe beside the game when it is there,
// else the game itself, started in the game folder. On Linux Steam starts the game under
// Proton (`steam -applaunch 221100 …`); its command line is kept under steamArgumentLimit
// bytes, with compact link names when the readable ones do not fit, and the launch fails with
// a message when even those do not. Mods whose ID is not a plain folder name are refused before
// anything is linked.
Status launchDayZ(const std::string& host, std::int64_t port, const std::string& nick,
                  const std::vector<ModInfo>& mods);

struct LaunchSteps {
    // Has every mod downloaded and up to date before the game starts; its failure is the
    // launch's. Left empty, the mods are taken as they are.
    std::function<Status(const std::vector<ModInfo>&)> ensureMods;
    // Started once the game has started, and not awaited: the launch report.
    std::function<void()> startReport;
};

// The play button: checks the mods' IDs, has the mods provisioned when there are any, starts
// the game and then the launch report. Does not look whether the game already runs.
Status launchGame(const std::string& host, std::int64_t port, const std::string& nick,
                  const std::vector<ModInfo>& mods, const LaunchSteps& steps);

}  // namespace velmora
