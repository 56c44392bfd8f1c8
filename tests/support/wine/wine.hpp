#pragma once

namespace velmora::testing {

// Whether this Windows test binary runs under Wine, whose limits some tests meet; false on
// Linux.
bool runsUnderWine();

}  // namespace velmora::testing
