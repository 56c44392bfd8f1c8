/*
 * Queries many servers on one event loop, writing each outcome into the slot of its address. Info
 * queries all start up front, while rules queries form chains in which each ending starts the next
 * server's, so their number at once stays bounded.
 */
#include "community/a2s/ask_servers.hpp"

#include <deque>
#include <functional>
#include <utility>

#include <asio/post.hpp>

#include "community/a2s/query_loop.hpp"
#include "community/a2s/rules_query.hpp"
#include "community/a2s/server_query.hpp"

namespace velmora {

std::vector<ServerAnswer> askServers(const std::vector<QueryAddress>& servers,
                                     const GetServersLimits& limits) {
    // Every query ends with an outcome before the loop runs out, which replaces these.
    const Failure unfinished{"запрос к серверу не завершён"};
    std::vector<ServerAnswer> answers(servers.size(), ServerAnswer{unfinished, unfinished});
    if (servers.empty()) {
        return answers;
    }

    QueryLoop loop;
    // A deque keeps its elements in place as it grows, so queries already started are not moved.
    std::deque<ServerQuery> infoQueries;
    std::deque<RulesQuery> rulesQueries;
    std::size_t nextRules = 0;
    // Starts the rules query of the next server; each one that ends starts the one after it.
    std::function<void()> startNextRules = [&] {
        if (nextRules == servers.size()) {
            return;
        }
        const std::size_t slot = nextRules++;
        rulesQueries
            .emplace_back(loop, servers[slot].host, servers[slot].port, limits,
                          [&, slot](Result<ServerRules> rules) {
                              answers[slot].rules = std::move(rules);
                              // Posted rather than called, so the finished query's callback
                              // returns first and a run of quick endings does not nest ever
                              // deeper.
                              asio::post(loop.io, startNextRules);
                          })
            .start();
    };
    for (std::size_t slot = 0; slot < servers.size(); ++slot) {
        infoQueries
            .emplace_back(
                loop, servers[slot].host, servers[slot].port, limits.attempts,
                limits.attemptTimeout,
                [&answers, slot](Result<A2SInfo> info) { answers[slot].info = std::move(info); })
            .start();
    }
    // With 300 servers, 256 start here and 44 follow as others end; with 10, the surplus calls
    // return at once.
    for (std::size_t i = 0; i < rulesQueriesAtOnce; ++i) {
        startNextRules();
    }
    loop.runToEnd();
    return answers;
}

}  // namespace velmora
