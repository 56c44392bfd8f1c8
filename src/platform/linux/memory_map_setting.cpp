/*
 * Names the proc file that holds the kernel's limit on memory mappings per process.
 */
#include "platform/memory_map_setting.hpp"

namespace velmora::platform {

std::optional<std::filesystem::path> memoryMapCountFile() {
    return std::filesystem::path("/proc/sys/vm/max_map_count");
}

}  // namespace velmora::platform
