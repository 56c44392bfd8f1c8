#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "community/a2s/a2s_reply.hpp"
#include "community/a2s/get_servers.hpp"
#include "core/records.hpp"
#include "core/result.hpp"

namespace velmora {

// Where one server answers the query: its host and query port.
struct QueryAddress {
    std::string host;
    std::int64_t port = 0;
};

// What one server said of itself: its info reply and its rules, each with the failure of its
// last attempt when it did not answer.
struct ServerAnswer {
    Result<A2SInfo> info;
    Result<ServerRules> rules;
};

// How many rules queries run at once: each holds a socket of its own, and a long list must not
// use up the process's descriptors.
inline constexpr std::size_t rulesQueriesAtOnce = 256;

// Asks every server for its info and its rules, one answer per address in the same order. All
// queries run on one event loop on the calling thread, each with the attempts and deadlines of
// `limits`: the info queries all at once, the rules queries at most rulesQueriesAtOnce at a
// time, the next starting as one ends. Returns when every query has ended.
std::vector<ServerAnswer> askServers(const std::vector<QueryAddress>& servers,
                                     const GetServersLimits& limits = {});

}  // namespace velmora
