#pragma once

#include <span>

#include "core/result.hpp"

namespace velmora::platform {

// Fills `bytes` from the system's cryptographic random source. Fails only when the system has
// no randomness to give.
Status fillRandomBytes(std::span<unsigned char> bytes);

}  // namespace velmora::platform
