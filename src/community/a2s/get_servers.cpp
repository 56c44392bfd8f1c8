/*
 * Refreshes a copy of the manifest's server entries with live replies, keeping their order. Each
 * entry starts as offline, gets one query on a shared loop, and is filled in when that query ends;
 * the optional callback then hears of it, in the order of endings rather than of the list.
 */
#include "community/a2s/get_servers.hpp"

#include <deque>
#include <utility>

#include "community/a2s/query_loop.hpp"
#include "community/a2s/server_query.hpp"

namespace velmora {

// Resets the fields that a reply may lack, so values from an earlier answer or the manifest do not
// pass for current ones.
void clearReplyExtras(ServerStatus& status) {
    status.Queue = 0;
    status.TimeOfDay.clear();
    status.FirstPersonOnly = false;
    status.BattlEye = false;
    status.Passworded = false;
}

namespace {

// On failure the name, map, player counts and ping stay as they were; the extras are cleared, and
// the entry goes offline with the reason.
void fill(ServerStatus& status, Result<A2SInfo> result) {
    clearReplyExtras(status);
    if (!result) {
        status.Online = false;
        status.Error = result.error();
        return;
    }
    status.Online = true;
    status.Name = std::move(result->Name);
    status.Map = std::move(result->Map);
    status.Players = result->Players;
    status.Max = result->Max;
    status.PingMs = result->PingMs;
    status.Queue = result->Queue;
    status.TimeOfDay = std::move(result->TimeOfDay);
    status.FirstPersonOnly = result->FirstPersonOnly;
    status.BattlEye = result->BattlEye;
    status.Passworded = result->Passworded;
}

}  // namespace

std::vector<ServerStatus> getServers(const List<ServerStatus>& manifestServers,
                                     const GetServersLimits& limits, const ServerKnown& known) {
    if (!manifestServers || manifestServers->empty()) {
        return {};
    }
    std::vector<ServerStatus> results = *manifestServers;
    // A query that never ends its own way shows its server offline rather than as the
    // manifest described it.
    for (ServerStatus& status : results) {
        status.Online = false;
        status.Pending = false;
        clearReplyExtras(status);
    }

    QueryLoop loop;
    std::deque<ServerQuery> queries;
    for (std::size_t slot = 0; slot < results.size(); ++slot) {
        const ServerStatus& entry = (*manifestServers)[slot];
        queries.emplace_back(loop, entry.Host, entry.Query, limits.attempts, limits.attemptTimeout,
                             [&results, &known, slot](Result<A2SInfo> result) {
                                 fill(results[slot], std::move(result));
                                 if (known) {
                                     // Called after fill, so the callback sees the finished entry.
                                     known(slot, results[slot]);
                                 }
                             });
    }
    for (ServerQuery& query : queries) {
        query.start();
    }
    loop.runToEnd();
    return results;
}

}  // namespace velmora
