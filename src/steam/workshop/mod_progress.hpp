#pragma once

#include <cstdint>
#include <string>

#include "core/records.hpp"

namespace velmora {

// The one Workshop progress record of the process, which the page polls while a launch with
// mods waits. Its lock is held only while the five fields are copied, so a reader always sees
// one cycle's values together and never waits for Steam.
void setModProgress(bool active, std::int64_t done, std::int64_t total, std::string current,
                    std::int64_t pct);
ModProgress getModProgress();

}  // namespace velmora
