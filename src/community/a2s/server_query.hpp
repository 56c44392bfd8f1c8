#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <system_error>

#include <asio/ip/udp.hpp>
#include <asio/steady_timer.hpp>

#include "community/a2s/a2s_reply.hpp"
#include "community/a2s/query_loop.hpp"

namespace velmora {

// The query of one server on a shared loop: up to `attempts` exchanges one after another, each
// with its own socket and read deadline, until one succeeds. `done` runs once with the first
// success or the last failure. The object must stay in place until the loop has run out.
class ServerQuery {
  public:
    using Done = std::function<void(Result<A2SInfo>)>;

    ServerQuery(QueryLoop& loop, std::string host, std::int64_t port, int attempts,
                std::chrono::steady_clock::duration timeout, Done done);
    ServerQuery(const ServerQuery&) = delete;
    ServerQuery& operator=(const ServerQuery&) = delete;

    void start();

  private:
    void startAttempt();
    void openSocket(const asio::ip::udp::endpoint& endpoint);
    void send(const std::string& datagram);
    void awaitReply();
    void onReadable(std::error_code ec);
    void fail(std::error_code ec);
    void endAttempt(Result<A2SInfo> result);

    QueryLoop& loop_;
    std::string host_;
    std::int64_t port_;
    int attemptsLeft_;
    std::chrono::steady_clock::duration timeout_;
    Done done_;
    asio::ip::udp::socket socket_;
    asio::steady_timer deadline_;
    // Tells the handlers of an earlier send or attempt, which may still arrive, from current ones.
    std::uint64_t generation_ = 0;
    bool challengeAnswered_ = false;
    std::chrono::steady_clock::time_point sentAt_;
};

}  // namespace velmora
