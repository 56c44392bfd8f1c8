#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace velmora {

// The game under Proton needs this many memory maps per process and crashes at start with
// fewer; Debian's default is 65530.
inline constexpr std::int64_t gameMemoryMapCount = 1048576;

// What the player should hear before a launch when the kernel's limit, read from
// `countFile` (Linux: /proc/sys/vm/max_map_count), is below what the game needs: the value, the
// risk, and the commands that raise it now and for good. Empty when the limit is enough, and
// when the file cannot be read as a number: then nothing is known to say.
std::string memoryMapNotice(const std::filesystem::path& countFile);

// The notice for this system before a launch: the memory-map limit on Linux, nothing on
// Windows, which has no such limit.
std::string launchNotice();

}  // namespace velmora
