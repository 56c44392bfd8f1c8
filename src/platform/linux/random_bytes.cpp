#include "platform/random_bytes.hpp"

#include <cerrno>
#include <sys/random.h>
#include <system_error>

#include "platform/system_error.hpp"

namespace velmora::platform {

Status fillRandomBytes(std::span<unsigned char> bytes) {
    std::size_t filled = 0;
    // getrandom may return fewer bytes than asked for, or be interrupted by a signal.
    while (filled < bytes.size()) {
        ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return systemFailure(errno);
        }
        filled += static_cast<std::size_t>(got);
    }
    return {};
}

}  // namespace velmora::platform
