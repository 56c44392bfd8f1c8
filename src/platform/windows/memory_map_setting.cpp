/*
 * Answers with no path at all, whatever the system's state.
 */
#include "platform/memory_map_setting.hpp"

namespace velmora::platform {

std::optional<std::filesystem::path> memoryMapCountFile() {
    return std::nullopt;
}

}  // namespace velmora::platform
