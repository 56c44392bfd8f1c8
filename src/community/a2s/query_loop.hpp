#pragma once

#include <array>
#include <optional>

#include <asio/io_context.hpp>

#include "community/a2s/host_resolver.hpp"
#include "community/a2s/socket_budget.hpp"

namespace velmora {

// Size of the buffer that takes one reply datagram.
inline constexpr std::size_t replyBufferSize = 4096;

// One event loop and what the queries on it share. Handlers run one at a time and each reply
// is read to the end before its handler returns, so one receive buffer serves every query.
struct QueryLoop {
    asio::io_context io{1};
    HostResolver resolver{io};
    SocketBudget sockets{io};
    std::array<char, replyBufferSize> buffer{};
    // Whether new sockets start with too small a receive queue; every socket of the process
    // starts alike, so the first one tells.
    std::optional<bool> receiveQueueTooSmall;
};

}  // namespace velmora
