#pragma once

#include <cstdint>

namespace velmora::platform {

// This process's id, as the system and other programs see it.
std::int64_t currentProcessId();

}  // namespace velmora::platform
