#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "community/a2s/a2s_reply.hpp"
#include "core/result.hpp"

namespace velmora {

// One exchange with one server: the info request, one challenge answered, the reply read.
// Each step may take up to the limit: the name lookup and each of the two reads.
Result<A2SInfo> queryA2S(const std::string& host, std::int64_t port,
                         std::chrono::steady_clock::duration limit);

// queryA2S repeated without a pause until it succeeds or `attempts` (at least one) have failed;
// then the last failure.
Result<A2SInfo> queryA2SRetry(const std::string& host, std::int64_t port, int attempts,
                              std::chrono::steady_clock::duration limit);

}  // namespace velmora
