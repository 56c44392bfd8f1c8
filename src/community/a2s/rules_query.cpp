#include "community/a2s/rules_query.hpp"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <asio/error.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>
#include <asio/steady_timer.hpp>

#include "community/a2s/a2s_reply.hpp"
#include "community/a2s/host_resolver.hpp"
#include "community/a2s/query_error.hpp"
#include "community/a2s/rules_reply.hpp"
#include "community/a2s/server_mod_list.hpp"

namespace velmora {
namespace {

constexpr std::size_t datagramSize = 64 * 1024;

// One server's rules query on a loop of its own. Handlers of an earlier try or an earlier read,
// which may still run after it ended, are told apart by counters and do nothing.
class RulesExchange {
  public:
    RulesExchange(asio::io_context& io, std::string host, std::int64_t port,
                  const GetServersLimits& limits)
        : resolver_(io),
          host_(std::move(host)),
          port_(port),
          attemptsLeft_(std::max(limits.attempts, 1)),
          timeout_(limits.attemptTimeout),
          socket_(io),
          deadline_(io),
          buffer_(datagramSize) {}

    void start() { startAttempt(); }

    // The query always ends with an outcome before its loop runs out, which replaces this.
    Result<ServerRules> result = Failure{"запрос к серверу не завершён"};

  private:
    void startAttempt() {
        const std::uint64_t attempt = ++attempt_;
        resolver_.resolve(host_, port_, timeout_,
                          [this, attempt](std::error_code ec, asio::ip::udp::endpoint server) {
                              if (attempt != attempt_) {
                                  return;
                              }
                              if (ec) {
                                  endAttempt(queryFailure(ec));
                              } else {
                                  open(server);
                              }
                          });
    }

    void open(const asio::ip::udp::endpoint& server) {
        std::error_code ec;
        socket_.open(server.protocol(), ec);
        if (!ec) {
            socket_.connect(server, ec);
        }
        if (ec) {
            endAttempt(queryFailure(ec));
            return;
        }
        challengeAnswered_ = false;
        split_ = SplitReply{};
        receive();
        send(a2sRulesRequest());
    }

    // Each request has the whole time limit for its reply, as the info query's reads do.
    void send(const std::string& request) {
        const std::uint64_t read = ++read_;
        deadline_.expires_after(timeout_);
        deadline_.async_wait([this, read](std::error_code ec) {
            if (!ec && read == read_) {
                endAttempt(queryFailure(asio::error::timed_out));
            }
        });
        std::error_code ec;
        socket_.send(asio::buffer(request), 0, ec);
        if (ec) {
            endAttempt(queryFailure(ec));
        }
    }

    void receive() {
        socket_.async_receive(asio::buffer(buffer_),
                              [this, attempt = attempt_](std::error_code ec, std::size_t size) {
                                  if (attempt != attempt_) {
                                      return;
                                  }
                                  if (ec) {
                                      endAttempt(queryFailure(ec));
                                      return;
                                  }
                                  take(std::string_view(buffer_.data(), size));
                                  if (attempt == attempt_) {
                                      receive();
                                  }
                              });
    }

    void take(std::string_view datagram) {
        if (!isSplitPiece(datagram)) {
            answer(datagram);
            return;
        }
        Result<std::optional<std::string>> whole = split_.add(datagram);
        if (!whole) {
            endAttempt(whole.failure());
        } else if (*whole) {
            answer(**whole);
        }
    }

    void answer(std::string_view reply) {
        if (!challengeAnswered_ && isA2SChallenge(reply)) {
            challengeAnswered_ = true;
            split_ = SplitReply{};
            send(a2sRulesRequest(a2sChallengeBytes(reply)));
            return;
        }
        endAttempt(readServerRules(reply));
    }

    void endAttempt(Result<ServerRules> outcome) {
        ++attempt_;
        ++read_;
        deadline_.cancel();
        std::error_code ignored;
        socket_.close(ignored);
        if (!outcome && --attemptsLeft_ > 0) {
            startAttempt();
            return;
        }
        result = std::move(outcome);
    }

    HostResolver resolver_;
    std::string host_;
    std::int64_t port_;
    int attemptsLeft_;
    std::chrono::steady_clock::duration timeout_;
    asio::ip::udp::socket socket_;
    asio::steady_timer deadline_;
    std::vector<char> buffer_;
    SplitReply split_;
    bool challengeAnswered_ = false;
    std::uint64_t attempt_ = 0;
    std::uint64_t read_ = 0;
};

}  // namespace

Result<ServerRules> getServerRules(const std::string& host, std::int64_t port,
                                   const GetServersLimits& limits) {
    asio::io_context io{1};
    RulesExchange exchange(io, host, port, limits);
    exchange.start();
    io.run();
    return std::move(exchange.result);
}

}  // namespace velmora
