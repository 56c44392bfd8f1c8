#pragma once

#include <string>

namespace velmora::platform {

// The system as an admin helping a player wants to know it, on one line: on Linux the
// distribution's name from os-release, the kernel's release, and "Steam Deck" on Valve's
// handheld; on Windows its version and build (and Wine's version under Wine). What cannot be
// found is left out.
std::string systemDescription();

}  // namespace velmora::platform
