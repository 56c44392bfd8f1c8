#include "community/a2s/query.hpp"

#include <utility>

#include "community/a2s/query_loop.hpp"
#include "community/a2s/server_query.hpp"

namespace velmora {

A2SResult queryA2S(const std::string& host, std::int64_t port,
                   std::chrono::steady_clock::duration limit) {
    return queryA2SRetry(host, port, 1, limit);
}

A2SResult queryA2SRetry(const std::string& host, std::int64_t port, int attempts,
                        std::chrono::steady_clock::duration limit) {
    QueryLoop loop;
    A2SResult result;
    ServerQuery query(loop, host, port, attempts, limit,
                      [&result](A2SResult outcome) { result = std::move(outcome); });
    query.start();
    loop.io.run();
    return result;
}

}  // namespace velmora
