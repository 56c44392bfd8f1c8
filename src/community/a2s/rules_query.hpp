#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <asio/ip/udp.hpp>
#include <asio/steady_timer.hpp>

#include "community/a2s/get_servers.hpp"
#include "community/a2s/query_loop.hpp"
#include "community/a2s/rules_reply.hpp"
#include "core/records.hpp"
#include "core/result.hpp"

namespace velmora {

// Asks one server for its rules with A2S_RULES on a shared loop and reads the mods, DLC and
// description it requires from them. The exchange is the info query's: the request, one
// challenge answered, up to `limits.attempts` tries one after another without a pause, each
// with its own socket, and each read (the name lookup, the reply to each request) bounded by
// `limits.attemptTimeout`; a reply split over several datagrams must be whole within its read's
// time. Datagrams are read whole, up to 64 KiB. `done` runs once, with the rules or the last
// try's failure: the platform's text for a lookup, socket or deadline, or the reading's own
// texts (rules_reply.hpp, server_mod_list.hpp). Handlers of an earlier try or read, which may
// still run after it ended, are told apart by counters and do nothing. The object must stay in
// place until the loop has run out.
class RulesQuery {
  public:
    using Done = std::function<void(Result<ServerRules>)>;

    RulesQuery(QueryLoop& loop, std::string host, std::int64_t port, const GetServersLimits& limits,
               Done done);
    RulesQuery(const RulesQuery&) = delete;
    RulesQuery& operator=(const RulesQuery&) = delete;

    void start();

  private:
    void startAttempt();
    void open(const asio::ip::udp::endpoint& server);
    void send(const std::string& request);
    void receive();
    void take(std::string_view datagram);
    void answer(std::string_view reply);
    void endAttempt(Result<ServerRules> outcome);

    HostResolver& resolver_;
    std::string host_;
    std::int64_t port_;
    int attemptsLeft_;
    std::chrono::steady_clock::duration timeout_;
    Done done_;
    asio::ip::udp::socket socket_;
    asio::steady_timer deadline_;
    std::vector<char> buffer_;
    SplitReply split_;
    bool challengeAnswered_ = false;
    std::uint64_t attempt_ = 0;
    std::uint64_t read_ = 0;
};

// The same on a loop and socket of its own, waited for.
Result<ServerRules> getServerRules(const std::string& host, std::int64_t port,
                                   const GetServersLimits& limits = {});

}  // namespace velmora
