#pragma once

#include <exception>

#include <asio/io_context.hpp>

#include "community/a2s/host_resolver.hpp"
#include "platform/query_route.hpp"

namespace velmora {

// One event loop and what the queries on it share.
struct QueryLoop {
    asio::io_context io{1};
    HostResolver resolver{io};
    platform::QueryTransport transport{io};

    // Runs the loop until every query on it has ended. A handler that throws ends only its own
    // query; the loop carries on with the others.
    void runToEnd() {
        for (;;) {
            try {
                io.run();
                return;
            } catch (const std::exception&) {
                continue;
            }
        }
    }
};

}  // namespace velmora
