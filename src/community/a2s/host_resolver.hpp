#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include <asio/io_context.hpp>
#include <asio/ip/address.hpp>
#include <asio/ip/udp.hpp>
#include <asio/steady_timer.hpp>

#include "community/a2s/lookup_pool.hpp"

namespace velmora {

// Looks a host name up the blocking way; it runs on a thread of the lookup pool.
using BlockingLookup = std::function<asio::ip::address(const std::string& host, std::error_code&)>;

// The system's name lookup; of several addresses the first IPv4 one is taken, since an IPv6
// server is named by its address.
BlockingLookup systemLookup();

// Turns a host and query port into the endpoint to query, for the queries of one loop. An
// address literal needs no lookup. A name is looked up once on a thread of the lookup pool,
// shared by every query of the loop that names the same host, and each query waits for it no
// longer than its own limit: the loop never blocks on a name server, and a hanging lookup
// holds up nobody past their deadlines. A found address serves the rest of the loop's life; a
// failure is looked up anew by the next query that asks. Lookups still queued when the
// resolver goes are never made.
class HostResolver {
  public:
    using Handler = std::function<void(std::error_code, asio::ip::udp::endpoint)>;

    explicit HostResolver(asio::io_context& io, BlockingLookup lookup = systemLookup(),
                          LookupPool& pool = LookupPool::shared());
    ~HostResolver();
    HostResolver(const HostResolver&) = delete;
    HostResolver& operator=(const HostResolver&) = delete;

    // Calls `handler` once, on the loop; for an address literal before returning.
    void resolve(const std::string& host, std::int64_t port,
                 std::chrono::steady_clock::duration limit, Handler handler);

  private:
    struct Waiter {
        explicit Waiter(asio::io_context& io) : timer(io) {}
        asio::steady_timer timer;
        asio::ip::port_type port = 0;
        Handler handler;
    };
    struct Lookup {
        bool done = false;
        bool inFlight = false;
        asio::ip::address address;
        std::vector<std::shared_ptr<Waiter>> waiters;
    };
    // Lets a lookup thread reach the loop only while this resolver lives.
    struct Bridge {
        std::mutex mu;
        asio::io_context* io = nullptr;
    };

    void startLookup(const std::string& host);
    void finishLookup(const std::string& host, std::error_code ec, asio::ip::address address);
    void expire(const std::string& host, const std::shared_ptr<Waiter>& waiter);

    asio::io_context& io_;
    BlockingLookup lookup_;
    LookupPool& pool_;
    std::shared_ptr<Bridge> bridge_;
    std::map<std::string, Lookup> lookups_;
};

}  // namespace velmora
