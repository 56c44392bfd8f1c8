#pragma once

#include <string>

namespace velmora {

// The page's records module, frontend/src/records.ts: the records that cross the bridge as
// TypeScript interfaces with the shapes the page checks results against, and the bound methods
// with their arguments and results, all told from the back end's own types.
std::string pageRecordsModule();

}  // namespace velmora
