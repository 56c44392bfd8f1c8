#pragma once

namespace velmora::testsupport {

// Whether this Windows test binary runs under Wine, whose limits some tests meet; false on
// Linux.
bool runsUnderWine();

}  // namespace velmora::testsupport
