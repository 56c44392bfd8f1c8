// The descriptor budget serves the connected sockets that Windows keeps per server; it is plain
// logic over the loop and tested on every platform.
#include "platform/socket_budget.hpp"

#include <string>
#include <system_error>
#include <vector>

#include <asio/error.hpp>
#include <gtest/gtest.h>

namespace velmora::platform {
namespace {

// The answer is yes only when two things hold together: the error means descriptors or buffer
// space ran out, and the budget counts an open socket whose closing can wake the waiter.
TEST(SocketBudget, WaitsOnlyForWantOfDescriptorsWhileItsOwnSocketCanFreeOne) {
    struct Case {
        const char* what;
        std::error_code error;
        bool socketOpen;
        bool waits;
    };
    const std::vector<Case> cases{
        {"process out of descriptors", asio::error::no_descriptors, true, true},
        {"no buffer space", asio::error::no_buffer_space, true, true},
        {"system out of descriptors",
         std::make_error_code(std::errc::too_many_files_open_in_system), true, true},
        {"nothing of its own to wait for", asio::error::no_descriptors, false, false},
        {"another failure", asio::error::access_denied, true, false},
    };
    for (const Case& c : cases) {
        asio::io_context io;
        SocketBudget budget(io);
        // A fresh budget counts no sockets, so leaving out opened() gives the case with nothing to
        // wait for.
        if (c.socketOpen) {
            budget.opened();
        }
        EXPECT_EQ(budget.waitForFreeSocket(c.error, [] {}), c.waits) << c.what;
    }
}

TEST(SocketBudget, EachClosedSocketLetsTheNextWaiterTryOnTheLoop) {
    asio::io_context io;
    SocketBudget budget(io);
    budget.opened();
    budget.opened();
    std::vector<std::string> tried;
    for (const char* name : {"first", "second", "third"}) {
        // Three waiters are taken with two sockets counted: waiting does not use up the count.
        ASSERT_TRUE(budget.waitForFreeSocket(asio::error::no_descriptors,
                                             [&tried, name] { tried.emplace_back(name); }));
    }

    // One close wakes one waiter, the oldest; the other two stay queued through the run below.
    budget.closed();
    EXPECT_TRUE(tried.empty()) << "a retry runs on the loop, not inside closed()";
    io.run();
    EXPECT_EQ(tried, std::vector<std::string>{"first"});

    budget.closed();
    // run() came back for want of work and left the io_context stopped. Without restart() the next
    // run() would return at once and "second" would not be tried.
    io.restart();
    io.run();
    EXPECT_EQ(tried, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace velmora::platform
