/*
 * Widens the unsigned 32-bit process id to a signed 64-bit integer, so none turns negative.
 */
#include "platform/current_process.hpp"

#include <windows.h>

namespace velmora::platform {

std::int64_t currentProcessId() {
    return static_cast<std::int64_t>(GetCurrentProcessId());
}

}  // namespace velmora::platform
