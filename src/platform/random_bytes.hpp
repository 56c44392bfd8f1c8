#pragma once

#include <span>

#include "core/result.hpp"

namespace velmora::platform {

// Fills `bytes` from the system's cryptographic random source; fails with the system's text.
Status randomBytes(std::span<unsigned char> bytes);

}  // namespace velmora::platform
