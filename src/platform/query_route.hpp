#pragma once

// How the queries of one loop reach their servers. For each attempt a query opens a route to its
// server, sends its datagrams on it and hears back only what comes from that server's address
// and port: its datagrams, or the error the network reports for it (a port where nobody listens
// is refused at once). One file per platform implements it.

#include <chrono>
#include <memory>
#include <string_view>
#include <system_error>

#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>

namespace velmora::platform {

using QueryClock = std::chrono::steady_clock;

// What a route tells its query, always on the loop and possibly from inside the route's own call.
class RouteListener {
  public:
    // The route can carry datagrams.
    virtual void opened() = 0;
    // The datagram handed to send() left at `at`.
    virtual void sent(QueryClock::time_point at) = 0;
    // A datagram from the server, read at `at`; cut to the receive buffer when longer.
    virtual void received(std::string_view datagram, QueryClock::time_point at) = 0;
    // The route cannot go on: it could not open, a send failed or the network refused.
    virtual void failed(std::error_code error) = 0;

  protected:
    virtual ~RouteListener() = default;
};

// What the routes of one loop share.
class QueryTransport {
  public:
    explicit QueryTransport(asio::io_context& io);
    ~QueryTransport();
    QueryTransport(const QueryTransport&) = delete;
    QueryTransport& operator=(const QueryTransport&) = delete;

    struct Shared;

  private:
    friend class QueryRoute;
    std::unique_ptr<Shared> shared_;
};

// One query's way to its server; closed until open() and after close() or a failure. The
// transport must outlive it.
class QueryRoute {
  public:
    QueryRoute(QueryTransport& transport, RouteListener& listener);
    ~QueryRoute();
    QueryRoute(const QueryRoute&) = delete;
    QueryRoute& operator=(const QueryRoute&) = delete;

    // Then opened() or failed(), either perhaps before it returns.
    void open(const asio::ip::udp::endpoint& server);
    // Then sent() or failed(), either perhaps before it returns.
    void send(std::string_view datagram);
    // Nothing reaches the listener afterwards until the next open(); safe when already closed.
    void close();

    struct State;

  private:
    std::unique_ptr<State> state_;
};

}  // namespace velmora::platform
