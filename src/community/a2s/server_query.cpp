#include "community/a2s/server_query.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include <asio/error.hpp>

#include "community/a2s/a2s_reply.hpp"
#include "platform/error_text.hpp"

namespace velmora {
namespace {

// Replies to thousands of queries arrive within moments; a roomy receive queue keeps the
// kernel from dropping any while the loop catches up.
constexpr int minimumReceiveBuffer = 64 * 1024;

ErrorKind kindOf(const std::error_code& ec) {
    if (ec == asio::error::timed_out) {
        return ErrorKind::timeout;
    }
    // Windows reports a port where nobody listens as a reset of the UDP "connection".
    if (ec == asio::error::connection_refused || ec == asio::error::connection_reset) {
        return ErrorKind::refused;
    }
    if (ec == asio::error::host_not_found || ec == asio::error::host_not_found_try_again ||
        ec == asio::error::no_data) {
        return ErrorKind::notFound;
    }
    // The resolver's answer to a port outside 0 to 65535.
    if (ec == asio::error::service_not_found) {
        return ErrorKind::invalidInput;
    }
    return ErrorKind::io;
}

}  // namespace

ServerQuery::ServerQuery(QueryLoop& loop, std::string host, std::int64_t port, int attempts,
                         std::chrono::steady_clock::duration timeout, Done done)
    : loop_(loop),
      host_(std::move(host)),
      port_(port),
      attemptsLeft_(std::max(attempts, 1)),
      timeout_(timeout),
      done_(std::move(done)),
      socket_(loop.io),
      deadline_(loop.io) {}

void ServerQuery::start() {
    startAttempt();
}

void ServerQuery::startAttempt() {
    loop_.resolver.resolve(host_, port_, timeout_,
                           [this](std::error_code ec, asio::ip::udp::endpoint endpoint) {
                               if (ec) {
                                   fail(ec);
                               } else {
                                   openSocket(endpoint);
                               }
                           });
}

void ServerQuery::openSocket(const asio::ip::udp::endpoint& endpoint) {
    std::error_code ec;
    socket_.open(endpoint.protocol(), ec);
    if (ec) {
        if (!loop_.sockets.waitForFreeSocket(ec, [this, endpoint] { openSocket(endpoint); })) {
            fail(ec);
        }
        return;
    }
    loop_.sockets.opened();

    std::error_code ignored;
    if (!loop_.receiveQueueTooSmall) {
        asio::socket_base::receive_buffer_size size;
        socket_.get_option(size, ignored);
        loop_.receiveQueueTooSmall = !ignored && size.value() < minimumReceiveBuffer;
    }
    if (*loop_.receiveQueueTooSmall) {
        socket_.set_option(asio::socket_base::receive_buffer_size(minimumReceiveBuffer), ignored);
    }
    // Replies are read only once the socket is readable, so a read must never block the loop.
    socket_.non_blocking(true, ec);
    if (!ec) {
        socket_.connect(endpoint, ec);
    }
    if (ec) {
        fail(ec);
        return;
    }
    challengeAnswered_ = false;
    send(a2sInfoRequest());
}

void ServerQuery::send(const std::string& datagram) {
    ++generation_;
    sentAt_ = std::chrono::steady_clock::now();
    std::error_code ec;
    socket_.send(asio::buffer(datagram), 0, ec);
    if (ec) {
        fail(ec);
        return;
    }
    deadline_.expires_after(timeout_);
    deadline_.async_wait([this, generation = generation_](std::error_code waitError) {
        if (!waitError && generation == generation_) {
            fail(asio::error::timed_out);
        }
    });
    awaitReply();
}

void ServerQuery::awaitReply() {
    socket_.async_wait(asio::socket_base::wait_read,
                       [this, generation = generation_](std::error_code ec) {
                           if (generation == generation_) {
                               onReadable(ec);
                           }
                       });
}

void ServerQuery::onReadable(std::error_code ec) {
    const auto receivedAt = std::chrono::steady_clock::now();
    if (ec) {
        fail(ec);
        return;
    }
    const std::size_t size = socket_.receive(asio::buffer(loop_.buffer), 0, ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again) {
        awaitReply();
        return;
    }
    if (ec) {
        fail(ec);
        return;
    }
    const std::string_view reply(loop_.buffer.data(), size);
    if (!challengeAnswered_ && isA2SChallenge(reply)) {
        challengeAnswered_ = true;
        send(a2sInfoRequest(a2sChallengeBytes(reply)));
        return;
    }
    Result<A2SInfo> info = parseA2SInfo(reply);
    if (info) {
        info->PingMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(receivedAt - sentAt_).count();
    }
    endAttempt(std::move(info));
}

void ServerQuery::fail(std::error_code ec) {
    endAttempt(Failure{platform::errorText(ec), kindOf(ec)});
}

void ServerQuery::endAttempt(Result<A2SInfo> result) {
    ++generation_;
    deadline_.cancel();
    if (socket_.is_open()) {
        std::error_code ignored;
        socket_.close(ignored);
        loop_.sockets.closed();
    }
    if (--attemptsLeft_ > 0 && !result) {
        startAttempt();
        return;
    }
    done_(std::move(result));
}

}  // namespace velmora
