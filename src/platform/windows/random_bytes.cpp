/*
 * Fills a span with random bytes from the system's preferred generator.
 */
#include "platform/random_bytes.hpp"

#include <windows.h>

#include <algorithm>
#include <bcrypt.h>
#include <limits>

namespace velmora::platform {

Status fillRandomBytes(std::span<unsigned char> bytes) {
    constexpr std::size_t largestCall = std::numeric_limits<ULONG>::max();
    // BCryptGenRandom takes its length as a ULONG, so a larger span needs several calls. An empty
    // span needs none and succeeds.
    for (std::size_t at = 0; at < bytes.size(); at += largestCall) {
        std::size_t count = std::min(bytes.size() - at, largestCall);
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes.data() + at, static_cast<ULONG>(count),
                                            BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
            return Failure{"системный источник случайных чисел недоступен", ErrorKind::io};
        }
    }
    return {};
}

}  // namespace velmora::platform
