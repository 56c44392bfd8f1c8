/*
 * Asks one server for its info through a chain of callbacks: resolve the host, open the route,
 * send the request, judge the reply. A server may first answer with a challenge, which is echoed
 * in a second request on the same route. Every outcome, good or bad, passes through endAttempt,
 * which either starts the next attempt or hands the result to the caller.
 */
#include "community/a2s/server_query.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include <asio/error.hpp>

#include "community/a2s/a2s_reply.hpp"
#include "community/a2s/query_error.hpp"

namespace velmora {

ServerQuery::ServerQuery(QueryLoop& loop, std::string host, std::int64_t port, int attempts,
                         std::chrono::steady_clock::duration timeout, Done done)
    : loop_(loop),
      host_(std::move(host)),
      port_(port),
      attemptsLeft_(std::max(attempts, 1)),
      timeout_(timeout),
      done_(std::move(done)),
      route_(loop.transport, *this),
      deadline_(loop.io) {}

void ServerQuery::start() {
    startAttempt();
}

void ServerQuery::startAttempt() {
    loop_.resolver.resolve(host_, port_, timeout_,
                           [this](std::error_code ec, asio::ip::udp::endpoint endpoint) {
                               // A failed lookup uses up an attempt just as a timeout does.
                               if (ec) {
                                   fail(ec);
                               } else {
                                   route_.open(endpoint);
                               }
                           });
}

void ServerQuery::opened() {
    challengeAnswered_ = false;
    hasSent_ = false;
    send(a2sInfoRequest());
}

// The deadline runs from the moment the datagram is handed over, so that one that cannot leave
// still ends its attempt; the ping runs from the moment it left.
void ServerQuery::send(const std::string& datagram) {
    // Cancelling a timer cannot recall a handler already queued without an error. The new number
    // makes such a handler find a mismatch and do nothing.
    ++generation_;
    deadline_.expires_after(timeout_);
    deadline_.async_wait([this, generation = generation_](std::error_code waitError) {
        if (!waitError && generation == generation_) {
            fail(asio::error::timed_out);
        }
    });
    route_.send(datagram);
}

void ServerQuery::sent(platform::QueryClock::time_point at) {
    hasSent_ = true;
    sentAt_ = at;
}

void ServerQuery::received(std::string_view reply, platform::QueryClock::time_point at) {
    // Nothing the server sends before it has been asked belongs to this attempt.
    if (!hasSent_) {
        return;
    }
    // One challenge is answered per attempt. A second goes to parseA2SInfo like any other reply,
    // so a server cannot keep the exchange going with challenges.
    if (!challengeAnswered_ && isA2SChallenge(reply)) {
        challengeAnswered_ = true;
        send(a2sInfoRequest(a2sChallengeBytes(reply)));
        return;
    }
    Result<A2SInfo> info = parseA2SInfo(reply);
    if (info) {
        // sentAt_ is the time of the latest send reported, so the ping leaves out an earlier
        // challenge round.
        info->PingMs = std::chrono::duration_cast<std::chrono::milliseconds>(at - sentAt_).count();
    }
    endAttempt(std::move(info));
}

void ServerQuery::failed(std::error_code ec) {
    fail(ec);
}

void ServerQuery::fail(std::error_code ec) {
    endAttempt(queryFailure(ec));
}

void ServerQuery::endAttempt(Result<A2SInfo> result) {
    // Retires the pending deadline before anything new starts, so it cannot end the next attempt.
    ++generation_;
    deadline_.cancel();
    route_.close();
    // The count drops before the test: with 3 attempts, failures leave 2, 1 and 0, and the third
    // is reported.
    if (--attemptsLeft_ > 0 && !result) {
        startAttempt();
        return;
    }
    done_(std::move(result));
}

}  // namespace velmora
