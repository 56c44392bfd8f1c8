#pragma once

// Linux only: the socket behind the routes of one address family.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>

#include "platform/query_route.hpp"

namespace velmora::platform {

// One route as the socket knows it.
struct BatchedRoute {
    RouteListener* listener = nullptr;
    asio::ip::udp::endpoint server;
    // Changes whenever the route closes, so that its datagrams still waiting to leave are dropped.
    std::uint64_t ticket = 0;
};

// One unconnected UDP socket that carries the exchanges of many routes at once. Datagrams that
// routes send during one turn of the loop leave together, a batch per system call, and every
// read takes a batch; a datagram goes to the route of the address and port it came from and is
// dropped when no route has them, as a connected socket would drop it. The network's errors
// (ICMP) come from the socket's error queue, with the address and port of the datagram that
// caused them, and end that route's exchange just as they would end a connected socket's.
class BatchedUdpSocket {
  public:
    BatchedUdpSocket(asio::io_context& io, asio::ip::udp protocol);
    BatchedUdpSocket(const BatchedUdpSocket&) = delete;
    BatchedUdpSocket& operator=(const BatchedUdpSocket&) = delete;

    // Opens the socket unless it is open.
    std::error_code open();

    // Routes must be added before they send and removed before they go away. Several routes to
    // one server take its datagrams in turn.
    void add(BatchedRoute& route);
    void remove(BatchedRoute& route);
    void send(BatchedRoute& route, std::string_view datagram);

    static constexpr std::size_t batchSize = 64;
    static constexpr std::size_t datagramSize = 4096;

  private:
    struct Outgoing {
        BatchedRoute* route = nullptr;
        std::uint64_t ticket = 0;
        std::string datagram;
    };

    template <class Ready>
    void await(asio::socket_base::wait_type type, bool& awaiting, Ready ready);
    void scheduleFlush();
    void flush();
    void awaitWritable();
    void awaitReadable();
    void awaitErrors();
    void onReadable();
    bool readErrorQueue();
    BatchedRoute* routeFor(const asio::ip::udp::endpoint& server);
    void stopWaiting();

    asio::io_context& io_;
    asio::ip::udp protocol_;
    asio::ip::udp::socket socket_;
    std::unordered_map<asio::ip::udp::endpoint, std::vector<BatchedRoute*>> routes_;
    std::deque<Outgoing> outgoing_;
    std::vector<Outgoing> batch_;
    bool flushScheduled_ = false;
    bool awaitingWrite_ = false;
    bool awaitingRead_ = false;
    bool awaitingErrors_ = false;
    // Tells a wait's completion from that of a wait given up since.
    std::uint64_t waits_ = 0;
    std::vector<char> buffers_;
};

}  // namespace velmora::platform
