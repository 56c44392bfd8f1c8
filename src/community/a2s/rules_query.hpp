#pragma once

#include <cstdint>
#include <string>

#include "community/a2s/get_servers.hpp"
#include "core/records.hpp"
#include "core/result.hpp"

namespace velmora {

// Asks one server for its rules with A2S_RULES and reads the mods, DLC and description it
// requires from them. The exchange is the info query's: the request, one challenge answered,
// up to `limits.attempts` tries one after another without a pause, each with its own socket,
// and each read (the name lookup, the reply to each request) bounded by `limits.attemptTimeout`;
// a reply split over several datagrams must be whole within its read's time. Datagrams are read
// whole, up to 64 KiB. Fails with the last try's failure: the platform's text for a lookup,
// socket or deadline, or the reading's own texts (rules_reply.hpp, server_mod_list.hpp).
Result<ServerRules> getServerRules(const std::string& host, std::int64_t port,
                                   const GetServersLimits& limits = {});

}  // namespace velmora
