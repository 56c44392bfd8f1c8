#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include <asio/ip/udp.hpp>
#include <asio/steady_timer.hpp>

#include "community/a2s/a2s_reply.hpp"
#include "community/a2s/query_loop.hpp"
#include "platform/query_route.hpp"

namespace velmora {

// The query of one server on a shared loop: up to `attempts` exchanges one after another, each
// on a route of its own and with its own read deadline, until one succeeds. `done` runs once
// with the first success or the last failure. The object must stay in place until the loop has
// run out.
class ServerQuery : private platform::RouteListener {
  public:
    using Done = std::function<void(Result<A2SInfo>)>;

    ServerQuery(QueryLoop& loop, std::string host, std::int64_t port, int attempts,
                std::chrono::steady_clock::duration timeout, Done done);
    ServerQuery(const ServerQuery&) = delete;
    ServerQuery& operator=(const ServerQuery&) = delete;

    void start();

  private:
    void startAttempt();
    void send(const std::string& datagram);
    void fail(std::error_code ec);
    void endAttempt(Result<A2SInfo> result);

    void opened() override;
    void sent(platform::QueryClock::time_point at) override;
    void received(std::string_view datagram, platform::QueryClock::time_point at) override;
    void failed(std::error_code ec) override;

    QueryLoop& loop_;
    std::string host_;
    std::int64_t port_;
    int attemptsLeft_;
    std::chrono::steady_clock::duration timeout_;
    Done done_;
    platform::QueryRoute route_;
    asio::steady_timer deadline_;
    // Tells the deadline of an earlier send or attempt, which may still fire, from the current one.
    std::uint64_t generation_ = 0;
    bool challengeAnswered_ = false;
    bool hasSent_ = false;  // the attempt's first datagram has left
    platform::QueryClock::time_point sentAt_;
};

}  // namespace velmora
