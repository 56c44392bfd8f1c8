#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "platform/processes.hpp"

namespace velmora {

// The running game is the player's own: a process named "DayZ_x64.exe" in any letter case
// (under Proton the game's process bears the same name) that runs as the current user. Another
// user's game on the same machine is neither counted nor stopped, and a game that ends between
// the look at the process list and the stop counts as stopped. One rule for every system; the
// system's processes come through this seam, which tests fill with a table of their own.
struct ProcessControl {
    std::function<std::vector<std::uint32_t>(std::string_view imageName)> idsNamed =
        platform::processIdsNamed;
    std::function<platform::ProcessOwner(std::uint32_t)> owner = platform::processOwner;
    std::function<Result<platform::ProcessOwner>(std::uint32_t)> terminateOwn =
        platform::terminateOwnProcess;
};

// Ids of the player's running game processes; none when the list cannot be had.
std::vector<std::uint32_t> dayzPIDs(const ProcessControl& processes = {});

// Ends every process of the player's game without waiting for them. Goes on after a process
// that cannot be ended and returns the first error; no game running is success.
Status stopGame(const ProcessControl& processes = {});

}  // namespace velmora
