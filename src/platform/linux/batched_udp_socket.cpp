#include "platform/linux/batched_udp_socket.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <linux/errqueue.h>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <utility>

#include <asio/error.hpp>
#include <asio/post.hpp>

namespace velmora::platform {
namespace {

// Replies to thousands of queries can arrive within moments and all wait in this one socket's
// receive queue until the loop reads them; the kernel grants up to its maximum of what is asked.
constexpr int wantedReceiveBuffer = 4 * 1024 * 1024;

// Batches read in one turn of the loop before the other handlers get theirs, so that a server
// that floods the socket cannot hold up the deadlines of the others.
constexpr int readsPerTurn = 16;

// The highest ICMPv4 unreachable code; later codes are not errors Linux passes on as fatal.
constexpr std::uint8_t lastUnreachableCode = 15;

// Whether a network error ends the exchange. These are the ICMP errors that Linux reports to a
// connected UDP socket without an error queue, the ones it holds for fatal; the others (net or
// host unreachable, time exceeded) may pass, and the exchange waits for its deadline as it did on
// a connected socket.
bool endsExchange(const sock_extended_err& error) {
    if (error.ee_origin == SO_EE_ORIGIN_ICMP) {
        if (error.ee_type == ICMP_DEST_UNREACH) {
            switch (error.ee_code) {
                case ICMP_NET_UNREACH:
                case ICMP_HOST_UNREACH:
                case ICMP_SR_FAILED:
                case ICMP_NET_UNR_TOS:
                case ICMP_HOST_UNR_TOS:
                    return false;
                default:
                    return error.ee_code <= lastUnreachableCode;
            }
        }
        return error.ee_type == ICMP_PARAMETERPROB;
    }
    if (error.ee_origin == SO_EE_ORIGIN_ICMP6) {
        if (error.ee_type == ICMP6_DST_UNREACH) {
            return error.ee_code != ICMP6_DST_UNREACH_NOROUTE &&
                   error.ee_code != ICMP6_DST_UNREACH_BEYONDSCOPE &&
                   error.ee_code != ICMP6_DST_UNREACH_ADDR;
        }
        return error.ee_type == ICMP6_PACKET_TOO_BIG || error.ee_type == ICMP6_PARAM_PROB;
    }
    return false;
}

// Runs `resume` when the scope is left by an exception. A listener that throws ends only its own
// query: the loop's owner catches and runs the loop on, and the socket must then go on too.
template <class Resume>
class ResumeOnThrow {
  public:
    explicit ResumeOnThrow(Resume resume) : resume_(std::move(resume)) {}
    ResumeOnThrow(const ResumeOnThrow&) = delete;
    ResumeOnThrow& operator=(const ResumeOnThrow&) = delete;
    ~ResumeOnThrow() {
        if (std::uncaught_exceptions() > exceptions_) {
            resume_();
        }
    }

  private:
    Resume resume_;
    int exceptions_ = std::uncaught_exceptions();
};

std::error_code systemError(int number) {
    return {number, asio::error::get_system_category()};
}

asio::ip::udp::endpoint endpointOf(const sockaddr_storage& address, socklen_t size) {
    asio::ip::udp::endpoint endpoint;
    const std::size_t length = std::min<std::size_t>(size, endpoint.capacity());
    std::memcpy(endpoint.data(), &address, length);
    endpoint.resize(length);
    return endpoint;
}

}  // namespace

BatchedUdpSocket::BatchedUdpSocket(asio::io_context& io, asio::ip::udp protocol)
    : io_(io), protocol_(protocol), socket_(io) {}

std::error_code BatchedUdpSocket::open() {
    if (socket_.is_open()) {
        return {};
    }
    std::error_code ec;
    socket_.open(protocol_, ec);
    if (ec) {
        return ec;
    }
    const int fd = socket_.native_handle();
    const int on = 1;
    // An IPv6 socket also carries IPv4-mapped addresses, whose errors come the IPv4 way.
    setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    if (protocol_ == asio::ip::udp::v6()) {
        setsockopt(fd, IPPROTO_IPV6, IPV6_RECVERR, &on, sizeof on);
    }
    // Beyond the system's maximum only with privilege; without it the maximum is granted.
    if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &wantedReceiveBuffer,
                   sizeof wantedReceiveBuffer) != 0) {
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &wantedReceiveBuffer, sizeof wantedReceiveBuffer);
    }
    buffers_.resize(batchSize * datagramSize);
    return {};
}

void BatchedUdpSocket::add(BatchedRoute& route) {
    routes_[route.server].push_back(&route);
    awaitReadable();
    awaitErrors();
}

void BatchedUdpSocket::remove(BatchedRoute& route) {
    ++route.ticket;
    const auto found = routes_.find(route.server);
    if (found != routes_.end()) {
        std::erase(found->second, &route);
        if (found->second.empty()) {
            routes_.erase(found);
        }
    }
    if (routes_.empty()) {
        stopWaiting();
    }
}

void BatchedUdpSocket::send(BatchedRoute& route, std::string_view datagram) {
    outgoing_.push_back({&route, route.ticket, std::string(datagram)});
    scheduleFlush();
}

// With no route left nothing is worth reading or sending, and a wait left behind would keep the
// loop from running out.
void BatchedUdpSocket::stopWaiting() {
    outgoing_.clear();
    if (awaitingRead_ || awaitingWrite_ || awaitingErrors_) {
        ++waits_;
        awaitingRead_ = awaitingWrite_ = awaitingErrors_ = false;
        std::error_code ignored;
        socket_.cancel(ignored);
    }
}

void BatchedUdpSocket::scheduleFlush() {
    if (flushScheduled_ || awaitingWrite_) {
        return;
    }
    flushScheduled_ = true;
    asio::post(io_, [this] { flush(); });
}

// Sends one batch and leaves the rest to a later turn, so that the replies to this batch are
// read before the receive queue could overflow.
void BatchedUdpSocket::flush() {
    flushScheduled_ = false;
    const ResumeOnThrow resume([this] { scheduleFlush(); });
    batch_.clear();
    while (!outgoing_.empty() && batch_.size() < batchSize) {
        Outgoing& next = outgoing_.front();
        if (next.ticket == next.route->ticket) {
            batch_.push_back(std::move(next));
        }
        outgoing_.pop_front();
    }
    if (batch_.empty()) {
        return;
    }

    std::array<mmsghdr, batchSize> headers{};
    std::array<iovec, batchSize> parts{};
    for (std::size_t i = 0; i < batch_.size(); ++i) {
        parts[i] = {batch_[i].datagram.data(), batch_[i].datagram.size()};
        msghdr& header = headers[i].msg_hdr;
        header.msg_name = batch_[i].route->server.data();
        header.msg_namelen = static_cast<socklen_t>(batch_[i].route->server.size());
        header.msg_iov = &parts[i];
        header.msg_iovlen = 1;
    }
    const QueryClock::time_point at = QueryClock::now();
    const int sent = sendmmsg(socket_.native_handle(), headers.data(),
                              static_cast<unsigned>(batch_.size()), MSG_DONTWAIT);
    const int error = errno;

    // What did not leave goes back to the front, in its order.
    const std::size_t left = sent > 0 ? static_cast<std::size_t>(sent) : 0;
    for (std::size_t i = batch_.size(); i > left; --i) {
        outgoing_.push_front(std::move(batch_[i - 1]));
    }
    batch_.resize(left);

    if (sent < 0) {
        if (error == EAGAIN || error == EWOULDBLOCK) {
            awaitWritable();
            return;
        }
        // An error the network reported earlier is handed to the next send; its cause waits in
        // the error queue with the address it concerns. Only when none waits is it this
        // datagram's own failure, such as no route to its address.
        if (error != EINTR && !readErrorQueue() && !outgoing_.empty()) {
            const Outgoing failed = std::move(outgoing_.front());
            outgoing_.pop_front();
            if (failed.ticket == failed.route->ticket) {
                failed.route->listener->failed(systemError(error));
            }
        }
    }
    for (const Outgoing& done : batch_) {
        if (done.ticket == done.route->ticket) {
            done.route->listener->sent(at);
        }
    }
    if (!outgoing_.empty()) {
        scheduleFlush();
    }
}

// Waits for the socket to become ready; a wait given up since (stopWaiting) completes unheard.
template <class Ready>
void BatchedUdpSocket::await(asio::socket_base::wait_type type, bool& awaiting, Ready ready) {
    awaiting = true;
    socket_.async_wait(type, [this, &awaiting, ready, wait = waits_](std::error_code) {
        if (wait == waits_) {
            awaiting = false;
            ready();
        }
    });
}

void BatchedUdpSocket::awaitWritable() {
    await(asio::socket_base::wait_write, awaitingWrite_, [this] { flush(); });
}

void BatchedUdpSocket::awaitReadable() {
    if (!awaitingRead_ && !routes_.empty()) {
        await(asio::socket_base::wait_read, awaitingRead_, [this] { onReadable(); });
    }
}

// A network error that a send took for its own failure stays in the error queue, which a read
// no longer reports; the loop still announces it.
void BatchedUdpSocket::awaitErrors() {
    if (awaitingErrors_ || routes_.empty()) {
        return;
    }
    await(asio::socket_base::wait_error, awaitingErrors_, [this] {
        {
            const ResumeOnThrow resume([this] { awaitErrors(); });
            readErrorQueue();
        }
        awaitErrors();
    });
}

// Reads until the queue is empty: the loop learns of new datagrams only as they arrive, so one
// left behind would wait for the next. A pending network error fails a read and is then taken
// from the error queue.
void BatchedUdpSocket::onReadable() {
    // Datagrams may be left after this turn, and the loop would not announce them again.
    const auto readOn = [this] {
        asio::post(io_, [this, wait = waits_] {
            if (wait == waits_) {
                onReadable();
            }
        });
    };
    const ResumeOnThrow resume(readOn);
    std::array<mmsghdr, batchSize> headers{};
    std::array<iovec, batchSize> parts{};
    std::array<sockaddr_storage, batchSize> senders{};
    for (int turn = 0; turn < readsPerTurn; ++turn) {
        if (routes_.empty()) {
            return;
        }
        for (std::size_t i = 0; i < batchSize; ++i) {
            parts[i] = {buffers_.data() + i * datagramSize, datagramSize};
            headers[i].msg_hdr = {};
            headers[i].msg_hdr.msg_name = &senders[i];
            headers[i].msg_hdr.msg_namelen = sizeof senders[i];
            headers[i].msg_hdr.msg_iov = &parts[i];
            headers[i].msg_hdr.msg_iovlen = 1;
        }
        const int count =
            recvmmsg(socket_.native_handle(), headers.data(), batchSize, MSG_DONTWAIT, nullptr);
        if (count < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                awaitReadable();
                return;
            }
            readErrorQueue();
            continue;
        }
        const QueryClock::time_point at = QueryClock::now();
        for (int i = 0; i < count; ++i) {
            const msghdr& header = headers[static_cast<std::size_t>(i)].msg_hdr;
            BatchedRoute* route =
                routeFor(endpointOf(senders[static_cast<std::size_t>(i)], header.msg_namelen));
            if (route != nullptr) {
                route->listener->received(
                    std::string_view(static_cast<const char*>(header.msg_iov->iov_base),
                                     headers[static_cast<std::size_t>(i)].msg_len),
                    at);
            }
        }
        if (static_cast<std::size_t>(count) < batchSize) {
            awaitReadable();
            return;
        }
    }
    readOn();
}

// Takes every waiting error from the error queue and fails the exchange it concerns; says
// whether any waited.
bool BatchedUdpSocket::readErrorQueue() {
    bool any = false;
    for (;;) {
        sockaddr_storage address{};
        alignas(cmsghdr) std::array<char, 512> control{};
        msghdr header{};
        header.msg_name = &address;
        header.msg_namelen = sizeof address;
        header.msg_control = control.data();
        header.msg_controllen = control.size();
        if (recvmsg(socket_.native_handle(), &header, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return any;
        }
        any = true;
        for (cmsghdr* message = CMSG_FIRSTHDR(&header); message != nullptr;
             message = CMSG_NXTHDR(&header, message)) {
            const bool isError =
                (message->cmsg_level == IPPROTO_IP && message->cmsg_type == IP_RECVERR) ||
                (message->cmsg_level == IPPROTO_IPV6 && message->cmsg_type == IPV6_RECVERR);
            if (!isError) {
                continue;
            }
            sock_extended_err error{};
            std::memcpy(&error, CMSG_DATA(message), sizeof error);
            if (!endsExchange(error)) {
                continue;
            }
            // The datagram's destination, not the sender of the ICMP message (SO_EE_OFFENDER):
            // only the destination names the route.
            if (BatchedRoute* route = routeFor(endpointOf(address, header.msg_namelen))) {
                route->listener->failed(systemError(static_cast<int>(error.ee_errno)));
            }
        }
    }
}

// The route that takes the next datagram from `server`; several routes to one server take
// them in turn.
BatchedRoute* BatchedUdpSocket::routeFor(const asio::ip::udp::endpoint& server) {
    const auto found = routes_.find(server);
    if (found == routes_.end()) {
        return nullptr;
    }
    std::vector<BatchedRoute*>& routes = found->second;
    BatchedRoute* next = routes.front();
    std::rotate(routes.begin(), routes.begin() + 1, routes.end());
    return next;
}

}  // namespace velmora::platform
