#include "community/a2s/query.hpp"

#include <utility>

#include "community/a2s/query_loop.hpp"
#include "community/a2s/server_query.hpp"

namespace velmora {

Result<A2SInfo> queryA2S(const std::string& host, std::int64_t port,
                         std::chrono::steady_clock::duration limit) {
    return queryA2SRetry(host, port, 1, limit);
}

Result<A2SInfo> queryA2SRetry(const std::string& host, std::int64_t port, int attempts,
                              std::chrono::steady_clock::duration limit) {
    QueryLoop loop;
    // The query always ends with an outcome before its loop runs out, which replaces this.
    Result<A2SInfo> result = Failure{"запрос к серверу не завершён"};
    ServerQuery query(loop, host, port, attempts, limit,
                      [&result](Result<A2SInfo> outcome) { result = std::move(outcome); });
    query.start();
    loop.io.run();
    return result;
}

}  // namespace velmora
