#include "platform/random_bytes.hpp"

#include <windows.h>

#include <bcrypt.h>
#include <limits>
#include <string>

#include "core/text.hpp"

namespace velmora::platform {

Status randomBytes(std::span<unsigned char> bytes) {
    if (bytes.size() > std::numeric_limits<ULONG>::max()) {
        return Failure{"too many random bytes asked for at once", ErrorKind::invalidInput};
    }
    NTSTATUS status = BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                      BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (!BCRYPT_SUCCESS(status)) {
        // BCrypt speaks NTSTATUS, which FormatMessage does not know without ntdll's table.
        auto code = static_cast<std::uint32_t>(status);
        const unsigned char raw[] = {
            static_cast<unsigned char>(code >> 24), static_cast<unsigned char>(code >> 16),
            static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code)};
        return Failure{"the system's random source failed (status 0x" + hexLower(raw) + ")",
                       ErrorKind::io};
    }
    return {};
}

}  // namespace velmora::platform
