/*
 * Reads this process's id with getpid, which never fails, widened to 64 bits.
 */
#include "platform/current_process.hpp"

#include <unistd.h>

namespace velmora::platform {

std::int64_t currentProcessId() {
    return static_cast<std::int64_t>(getpid());
}

}  // namespace velmora::platform
