#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// The outcome of querying one server; Error is empty on success and the other fields are
// meaningful only then.
struct A2SResult {
    std::string Name;
    std::string Map;
    std::int64_t Players = 0;
    std::int64_t Max = 0;
    std::int64_t PingMs = 0;
    std::string Error;
};

}  // namespace velmora
