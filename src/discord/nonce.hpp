#pragma once

#include <array>
#include <string>

#include "core/result.hpp"

namespace velmora {

using NonceBytes = std::array<unsigned char, 16>;

// The bytes as a nonce: byte 6 gets the version nibble 4, byte 8 is left as it is, and the
// lowercase hex is grouped 8-4-4-4-12 with hyphens, the shape of a version-4 UUID without its
// variant bits.
std::string nonceText(NonceBytes bytes);

// A nonce from sixteen fresh bytes of the system's cryptographic random source.
Result<std::string> freshNonce();

}  // namespace velmora
