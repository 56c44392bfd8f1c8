#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

#include "core/records.hpp"

namespace velmora {

struct GetServersLimits {
    int attempts = 3;
    std::chrono::steady_clock::duration attemptTimeout = std::chrono::seconds(2);
};

// What the later fields of a server's reply say holds only for an answer: empties them, whatever
// the manifest carried, for a server that did not answer or whose query has not ended yet.
void clearReplyExtras(ServerStatus& status);

// Asks every server of the manifest's list at once and returns one record per server in the
// list's order: the manifest's entry with `online` and the live fields filled on success, or
// `online` false and `error` set on failure; the queue, time of day and the three flags from the
// reply's later fields are empty on failure. Never fails; returns when every query has ended.
// All queries of a call run on one event loop on the calling thread, each with its own attempts
// and deadline, so the call's thread count does not grow with the list.
//
// `known`, when given, is told each server's record (by its place in the list) as soon as its
// query has ended, on the calling thread.
using ServerKnown = std::function<void(std::size_t slot, const ServerStatus& status)>;
std::vector<ServerStatus> getServers(const List<ServerStatus>& manifestServers,
                                     const GetServersLimits& limits = {},
                                     const ServerKnown& known = {});

}  // namespace velmora
