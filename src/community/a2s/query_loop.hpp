#pragma once

#include <asio/io_context.hpp>

#include "community/a2s/host_resolver.hpp"
#include "platform/query_route.hpp"

namespace velmora {

// One event loop and what the queries on it share.
struct QueryLoop {
    asio::io_context io{1};
    HostResolver resolver{io};
    platform::QueryTransport transport{io};
};

}  // namespace velmora
