#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <system_error>

#include <asio/io_context.hpp>

namespace velmora::platform {

// Counts the sockets that the queries of one loop hold open. When the process has no descriptor
// left for a new socket, a query waits for one of the loop's own sockets to close instead of
// reporting its server offline: a long server list must not fail for want of descriptors.
class SocketBudget {
  public:
    explicit SocketBudget(asio::io_context& io) : io_(io) {}

    void opened() { ++open_; }
    void closed();

    // True when opening a socket failed with `ec` for want of descriptors while a socket of this
    // loop is open; `retry` then runs on the loop once one of them has closed.
    bool waitForFreeSocket(std::error_code ec, std::function<void()> retry);

  private:
    asio::io_context& io_;
    std::size_t open_ = 0;
    std::deque<std::function<void()>> waiting_;
};

}  // namespace velmora::platform
