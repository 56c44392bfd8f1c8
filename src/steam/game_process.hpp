#pragma once

#include <cstdint>
#include <vector>

#include "core/result.hpp"

namespace velmora {

// Ids of the running game's processes, "DayZ_x64.exe" in any letter case, whoever started them
// (under Proton the game's process bears the same name); none when the list cannot be had.
std::vector<std::uint32_t> dayzPIDs();

// Ends every process of dayzPIDs without waiting for them. Goes on after a process that cannot
// be ended and returns the first error; no game running is success.
Status stopGame();

}  // namespace velmora
