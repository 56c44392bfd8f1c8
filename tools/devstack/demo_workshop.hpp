#pragma once

#include <cstddef>
#include <vector>

#include "core/records.hpp"
#include "fake_steam_script.hpp"

namespace velmora::devstack {

// How the demo's fake Steam client library downloads the Workshop mods: one after the other,
// each over a few phases with rising byte counters, so the launcher's progress bar moves for a
// few seconds (a phase lasts one poll cycle of the launcher, 600 ms).
fake_steam_client::Script workshopDownloads(const std::vector<ModInfo>& mods);

// The phase from which the mod at `index` of that list is installed.
std::size_t installedFromPhase(std::size_t index);

}  // namespace velmora::devstack
