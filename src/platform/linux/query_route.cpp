#include "platform/query_route.hpp"

#include <array>
#include <memory>

#include "platform/linux/batched_udp_socket.hpp"

namespace velmora::platform {
namespace {

// Each attempt of a query takes the next socket of its family, so that a reply that comes late
// for an earlier attempt finds no route there and is dropped, as it was when every attempt had a
// socket of its own. Three cover the attempts of GetServers; sockets open only when first used.
constexpr std::size_t lanes = 3;

using Lanes = std::array<std::unique_ptr<BatchedUdpSocket>, lanes>;

// A connected socket takes the unspecified address for this machine's loopback, which is then
// where the replies come from; the routes do the same.
asio::ip::udp::endpoint destination(asio::ip::udp::endpoint server) {
    if (server.address().is_unspecified()) {
        server.address(server.address().is_v4()
                           ? asio::ip::address(asio::ip::address_v4::loopback())
                           : asio::ip::address(asio::ip::address_v6::loopback()));
    }
    return server;
}

Lanes makeLanes(asio::io_context& io, asio::ip::udp protocol) {
    Lanes sockets;
    for (auto& socket : sockets) {
        socket = std::make_unique<BatchedUdpSocket>(io, protocol);
    }
    return sockets;
}

}  // namespace

struct QueryTransport::Shared {
    explicit Shared(asio::io_context& io)
        : v4(makeLanes(io, asio::ip::udp::v4())), v6(makeLanes(io, asio::ip::udp::v6())) {}
    Lanes v4;
    Lanes v6;
};

struct QueryRoute::State {
    QueryTransport::Shared& shared;
    BatchedRoute route;
    BatchedUdpSocket* socket = nullptr;
    std::size_t opens = 0;
};

QueryTransport::QueryTransport(asio::io_context& io) : shared_(std::make_unique<Shared>(io)) {}

QueryTransport::~QueryTransport() = default;

QueryRoute::QueryRoute(QueryTransport& transport, RouteListener& listener)
    : state_(std::make_unique<State>(State{*transport.shared_, {&listener, {}, 0}})) {}

QueryRoute::~QueryRoute() {
    close();
}

void QueryRoute::open(const asio::ip::udp::endpoint& server) {
    close();
    State& state = *state_;
    Lanes& family = server.protocol() == asio::ip::udp::v4() ? state.shared.v4 : state.shared.v6;
    BatchedUdpSocket& socket = *family[state.opens++ % lanes];
    if (const std::error_code ec = socket.open()) {
        state.route.listener->failed(ec);
        return;
    }
    state.route.server = destination(server);
    state.socket = &socket;
    socket.add(state.route);
    state.route.listener->opened();
}

void QueryRoute::send(std::string_view datagram) {
    if (state_->socket != nullptr) {
        state_->socket->send(state_->route, datagram);
    }
}

void QueryRoute::close() {
    if (state_->socket != nullptr) {
        state_->socket->remove(state_->route);
        state_->socket = nullptr;
    }
}

}  // namespace velmora::platform
