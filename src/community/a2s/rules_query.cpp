/*
 * Runs the rules exchange as a chain of callbacks on the loop. An attempt resolves the host, opens
 * a connected socket, keeps one receive pending and sends the request; take joins split pieces and
 * answer either meets the challenge or reads the rules. Failures and results alike go through
 * endAttempt, which starts the next attempt or reports the outcome. getServerRules wraps the same
 * object in a private loop and blocks until it is done.
 */
#include "community/a2s/rules_query.hpp"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include <asio/error.hpp>

#include "community/a2s/a2s_reply.hpp"
#include "community/a2s/query_error.hpp"
#include "community/a2s/server_mod_list.hpp"

namespace velmora {
namespace {

// A UDP payload is shorter than 65536 bytes, so no datagram is cut to fit.
constexpr std::size_t datagramSize = 64 * 1024;

}  // namespace

// A limit of zero or fewer attempts still gives one try.
RulesQuery::RulesQuery(QueryLoop& loop, std::string host, std::int64_t port,
                       const GetServersLimits& limits, Done done)
    : resolver_(loop.resolver),
      host_(std::move(host)),
      port_(port),
      attemptsLeft_(std::max(limits.attempts, 1)),
      timeout_(limits.attemptTimeout),
      done_(std::move(done)),
      socket_(loop.io),
      deadline_(loop.io),
      buffer_(datagramSize) {}

void RulesQuery::start() {
    startAttempt();
}

void RulesQuery::startAttempt() {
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

void RulesQuery::open(const asio::ip::udp::endpoint& server) {
    std::error_code ec;
    socket_.open(server.protocol(), ec);
    if (!ec) {
        // Connecting limits the socket to datagrams from this server and lets the system report a
        // refused port as a socket error.
        socket_.connect(server, ec);
    }
    if (ec) {
        endAttempt(queryFailure(ec));
        return;
    }
    challengeAnswered_ = false;
    split_ = SplitReply{};
    // The receive comes before the send because a failing send ends the attempt at once and may
    // already have opened the next one; a receive started after that would be a second one on the
    // new socket.
    receive();
    send(a2sRulesRequest());
}

// Each request has the whole time limit for its reply, as the info query's reads do.
void RulesQuery::send(const std::string& request) {
    // An expired timer's handler may already be queued when the next request goes out. With the
    // first request as read 1 and the challenge answer as read 2, the old handler sees 1 against 2
    // and leaves the new read alone.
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

void RulesQuery::receive() {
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
                              // take may have ended the attempt, and the next one, if any, starts
                              // its own receive.
                              if (attempt == attempt_) {
                                  receive();
                              }
                          });
}

void RulesQuery::take(std::string_view datagram) {
    if (!isSplitPiece(datagram)) {
        answer(datagram);
        return;
    }
    // An empty result means pieces are still missing; reading goes on under the same deadline,
    // which a piece does not extend.
    Result<std::optional<std::string>> whole = split_.add(datagram);
    if (!whole) {
        endAttempt(whole.failure());
    } else if (*whole) {
        answer(**whole);
    }
}

void RulesQuery::answer(std::string_view reply) {
    if (!challengeAnswered_ && isA2SChallenge(reply)) {
        challengeAnswered_ = true;
        // A started SplitReply passes over pieces with another id, so leftovers from before the
        // challenge would block the real reply.
        split_ = SplitReply{};
        send(a2sRulesRequest(a2sChallengeBytes(reply)));
        return;
    }
    endAttempt(readServerRules(reply));
}

void RulesQuery::endAttempt(Result<ServerRules> outcome) {
    // Closing the socket completes the pending receive with an error. The raised counter makes
    // that handler return instead of ending the following attempt as well.
    ++attempt_;
    ++read_;
    deadline_.cancel();
    std::error_code ignored;
    socket_.close(ignored);
    // With 3 attempts, the first two failures leave 2 and 1 and try again; the third leaves 0 and
    // is reported. An unreadable reply uses up an attempt just as a timeout does.
    if (!outcome && --attemptsLeft_ > 0) {
        startAttempt();
        return;
    }
    done_(std::move(outcome));
}

Result<ServerRules> getServerRules(const std::string& host, std::int64_t port,
                                   const GetServersLimits& limits) {
    // Declared before the query, whose socket and timer belong to this loop, so that it is
    // destroyed after them.
    QueryLoop loop;
    // The query always ends with an outcome before its loop runs out, which replaces this.
    Result<ServerRules> result = Failure{"запрос к серверу не завершён"};
    RulesQuery query(loop, host, port, limits,
                     [&result](Result<ServerRules> outcome) { result = std::move(outcome); });
    query.start();
    loop.io.run();
    return result;
}

}  // namespace velmora
