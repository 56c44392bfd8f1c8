#include "platform/query_route.hpp"

#include <array>
#include <optional>

#include <asio/error.hpp>

#include "platform/socket_budget.hpp"

namespace velmora::platform {
namespace {

// Replies to thousands of queries arrive within moments; a roomy receive queue keeps the kernel
// from dropping any while the loop catches up.
constexpr int minimumReceiveBuffer = 64 * 1024;

constexpr std::size_t replyBufferSize = 4096;

}  // namespace

// Windows keeps a socket per route, connected to its server. A shared unconnected socket would
// learn of a port where nobody listens only as a reset on its next receive, and Windows does not
// document which address such a reset concerns; without that, a refused server could not be told
// apart and would cost three deadlines instead of failing at once.
struct QueryTransport::Shared {
    explicit Shared(asio::io_context& context) : io(context), sockets(context) {}
    asio::io_context& io;
    SocketBudget sockets;
    // Handlers run one at a time and each datagram is handed on before its handler returns.
    std::array<char, replyBufferSize> buffer{};
    // Every socket of the process starts with the same receive queue, so the first one tells.
    std::optional<bool> receiveQueueTooSmall;
};

struct QueryRoute::State {
    State(QueryTransport::Shared& transport, RouteListener& routeListener)
        : shared(transport), listener(routeListener), socket(transport.io) {}

    void open(const asio::ip::udp::endpoint& server);
    void awaitDatagram();
    void onReadable(std::error_code ec);

    QueryTransport::Shared& shared;
    RouteListener& listener;
    asio::ip::udp::socket socket;
    // Tells the handlers of an earlier opening, which may still run, from current ones.
    std::uint64_t generation = 0;
};

QueryTransport::QueryTransport(asio::io_context& io) : shared_(std::make_unique<Shared>(io)) {}

QueryTransport::~QueryTransport() = default;

QueryRoute::QueryRoute(QueryTransport& transport, RouteListener& listener)
    : state_(std::make_unique<State>(*transport.shared_, listener)) {}

QueryRoute::~QueryRoute() {
    close();
}

void QueryRoute::open(const asio::ip::udp::endpoint& server) {
    close();
    state_->open(server);
}

void QueryRoute::State::open(const asio::ip::udp::endpoint& server) {
    std::error_code ec;
    socket.open(server.protocol(), ec);
    if (ec) {
        const bool waits =
            shared.sockets.waitForFreeSocket(ec, [this, server, opening = generation] {
                if (opening == generation) {
                    open(server);
                }
            });
        if (!waits) {
            listener.failed(ec);
        }
        return;
    }
    shared.sockets.opened();

    std::error_code ignored;
    if (!shared.receiveQueueTooSmall) {
        asio::socket_base::receive_buffer_size size;
        socket.get_option(size, ignored);
        shared.receiveQueueTooSmall = !ignored && size.value() < minimumReceiveBuffer;
    }
    if (*shared.receiveQueueTooSmall) {
        socket.set_option(asio::socket_base::receive_buffer_size(minimumReceiveBuffer), ignored);
    }
    // Datagrams are read only once the socket is readable, so a read must never block the loop.
    socket.non_blocking(true, ec);
    if (!ec) {
        socket.connect(server, ec);
    }
    if (ec) {
        listener.failed(ec);
        return;
    }
    awaitDatagram();
    listener.opened();
}

void QueryRoute::send(std::string_view datagram) {
    State& state = *state_;
    const QueryClock::time_point at = QueryClock::now();
    std::error_code ec;
    state.socket.send(asio::buffer(datagram.data(), datagram.size()), 0, ec);
    if (ec) {
        state.listener.failed(ec);
        return;
    }
    state.listener.sent(at);
}

void QueryRoute::close() {
    State& state = *state_;
    ++state.generation;
    if (state.socket.is_open()) {
        std::error_code ignored;
        state.socket.close(ignored);
        state.shared.sockets.closed();
    }
}

void QueryRoute::State::awaitDatagram() {
    socket.async_wait(asio::socket_base::wait_read,
                      [this, opening = generation](std::error_code ec) {
                          if (opening == generation) {
                              onReadable(ec);
                          }
                      });
}

void QueryRoute::State::onReadable(std::error_code ec) {
    const QueryClock::time_point at = QueryClock::now();
    if (ec) {
        listener.failed(ec);
        return;
    }
    const std::size_t size = socket.receive(asio::buffer(shared.buffer), 0, ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again) {
        awaitDatagram();
        return;
    }
    if (ec) {
        listener.failed(ec);
        return;
    }
    const std::uint64_t opening = generation;
    listener.received(std::string_view(shared.buffer.data(), size), at);
    if (opening == generation) {
        awaitDatagram();
    }
}

}  // namespace velmora::platform
