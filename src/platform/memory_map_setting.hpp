#pragma once

#include <filesystem>
#include <optional>

namespace velmora::platform {

// The file in which the kernel tells how many memory maps a process may have, on a system
// where that limit can stop the game: /proc/sys/vm/max_map_count on Linux. None on Windows.
std::optional<std::filesystem::path> memoryMapCountFile();

}  // namespace velmora::platform
