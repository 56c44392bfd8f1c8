#pragma once

// What the large_save program writes: large enough that its write takes a while, so a test can
// end it in the middle.

#include <cstddef>

namespace velmora::testsupport {

inline constexpr std::size_t largeSaveSize = std::size_t{192} << 20;

}  // namespace velmora::testsupport
