/*
 * Formats sixteen bytes as text and, for a fresh nonce, draws them first; a failed draw is
 * returned, so the zeroed array is not formatted.
 */
#include "discord/nonce.hpp"

#include <span>

#include "core/text.hpp"
#include "platform/random_bytes.hpp"

namespace velmora {

std::string nonceText(NonceBytes bytes) {
    // Keeps the low nibble: 0xAB becomes 0x4B. The array is the function's own copy.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0Fu) | 0x40u);
    const std::span<const unsigned char> all(bytes);
    return hexLower(all.subspan(0, 4)) + "-" + hexLower(all.subspan(4, 2)) + "-" +
           hexLower(all.subspan(6, 2)) + "-" + hexLower(all.subspan(8, 2)) + "-" +
           hexLower(all.subspan(10, 6));
}

Result<std::string> freshNonce() {
    NonceBytes bytes{};
    if (Status drawn = platform::fillRandomBytes(bytes); !drawn) {
        return drawn.failure();
    }
    return nonceText(bytes);
}

}  // namespace velmora
