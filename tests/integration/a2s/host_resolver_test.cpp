/*
 * Checks how a host resolver limits, shares, repeats and skips blocking name lookups, with fake
 * lookups that sleep, count their calls and fail on demand in place of real DNS. Queries are
 * started with resolve(), and io.run() then works until their handlers have been called, so a test
 * reads its results once run() has returned. Lookups can overlap, so the counters they touch are
 * atomic.
 */
#include "community/a2s/host_resolver.hpp"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <asio/error.hpp>
#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace std::chrono_literals;

struct Outcome {
    std::error_code error;
    asio::ip::udp::endpoint endpoint;
};

// A name lookup that takes `delay`, counts its calls and fails the first `failures` of them.
BlockingLookup fakeLookup(std::shared_ptr<std::atomic<int>> calls, std::chrono::milliseconds delay,
                          int failures = 0) {
    // The counter is captured by value as a shared_ptr, so a lookup still sleeping after its test
    // has ended keeps the counter alive.
    return [calls, delay, failures](const std::string&, std::error_code& ec) {
        // Each call takes its own number in one atomic step. With failures = 1, call 1 fails and
        // call 2 answers.
        const int call = ++*calls;
        std::this_thread::sleep_for(delay);
        if (call <= failures) {
            ec = asio::error::host_not_found;
            return asio::ip::address{};
        }
        return asio::ip::address(asio::ip::make_address_v4("127.0.0.7"));
    };
}

TEST(HostResolver, AHangingLookupHoldsNobodyPastTheirLimit) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    asio::io_context io;
    Outcome outcome;
    const auto start = std::chrono::steady_clock::now();
    {
        // The inner scope puts the resolver's destructor inside the measured time. One that waited
        // for the 5 s lookup would break the 3 s bound.
        HostResolver resolver(io, fakeLookup(calls, 5s));
        resolver.resolve("slow.example", 27016, 100ms,
                         [&](std::error_code ec, asio::ip::udp::endpoint) { outcome.error = ec; });
        io.run();
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(outcome.error, asio::error::timed_out);
    EXPECT_GE(took, 100ms);
    EXPECT_LT(took, 3s);
}

TEST(HostResolver, QueriesOfOneHostShareOneLookup) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    asio::io_context io;
    HostResolver resolver(io, fakeLookup(calls, 50ms));
    std::vector<Outcome> outcomes(3);
    for (std::size_t i = 0; i < 2; ++i) {
        resolver.resolve("shared.example", static_cast<std::int64_t>(27016 + i), 2s,
                         [&outcomes, i](std::error_code ec, asio::ip::udp::endpoint endpoint) {
                             outcomes[i] = {ec, endpoint};
                         });
    }
    io.run();
    // run() leaves the context stopped once it is out of work, and without restart() the second
    // run() would return at once. The third query thus comes after the first two were answered,
    // and must reuse the address they got.
    io.restart();
    resolver.resolve("shared.example", 27018, 2s,
                     [&outcomes](std::error_code ec, asio::ip::udp::endpoint endpoint) {
                         outcomes[2] = {ec, endpoint};
                     });
    io.run();

    EXPECT_EQ(*calls, 1);
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        EXPECT_FALSE(outcomes[i].error) << outcomes[i].error.message();
        EXPECT_EQ(outcomes[i].endpoint.address().to_string(), "127.0.0.7");
        EXPECT_EQ(outcomes[i].endpoint.port(), 27016 + i);
    }
}

TEST(HostResolver, ManyNamesTakeNoMoreThanThePoolsThreads) {
    std::atomic<int> active{0};
    std::atomic<int> most{0};
    BlockingLookup counting = [&](const std::string&, std::error_code&) {
        const int now = ++active;
        // Raises the maximum to now unless another thread has stored as much. A failed exchange
        // reloads seen, so the loop ends once seen >= now.
        for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        std::this_thread::sleep_for(1ms);
        --active;
        return asio::ip::address(asio::ip::make_address_v4("127.0.0.7"));
    };
    LookupPool pool(4);
    asio::io_context io;
    HostResolver resolver(io, counting, pool);
    const int names = 2000;
    int resolved = 0;
    for (int i = 0; i < names; ++i) {
        resolver.resolve("host" + std::to_string(i) + ".example", 27016, 60s,
                         [&](std::error_code ec, asio::ip::udp::endpoint) { resolved += !ec; });
    }
    io.run();
    EXPECT_EQ(resolved, names);
    EXPECT_LE(most, 4);
}

TEST(HostResolver, AFailedLookupIsTriedAgainByTheNextQuery) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    asio::io_context io;
    HostResolver resolver(io, fakeLookup(calls, 0ms, 1));
    std::vector<std::error_code> errors;
    // The second query starts inside the first one's handler, so the failed lookup must already be
    // forgotten when handlers are called.
    resolver.resolve("flaky.example", 27016, 2s, [&](std::error_code ec, asio::ip::udp::endpoint) {
        errors.push_back(ec);
        resolver.resolve(
            "flaky.example", 27016, 2s,
            [&](std::error_code again, asio::ip::udp::endpoint) { errors.push_back(again); });
    });
    io.run();

    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], asio::error::host_not_found);
    EXPECT_FALSE(errors[1]);
    EXPECT_EQ(*calls, 2);
}

TEST(HostResolver, AddressLiteralsNeedNoLookup) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    asio::io_context io;
    HostResolver resolver(io, fakeLookup(calls, 0ms));
    std::vector<Outcome> outcomes;
    for (const char* host : {"127.0.0.1", "::1"}) {
        resolver.resolve(host, 27016, 2s, [&](std::error_code ec, asio::ip::udp::endpoint to) {
            outcomes.push_back({ec, to});
        });
    }
    // There is no io.run() before this, so literals have to be answered before resolve() returns.
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].endpoint,
              asio::ip::udp::endpoint(asio::ip::make_address("127.0.0.1"), 27016));
    EXPECT_EQ(outcomes[1].endpoint, asio::ip::udp::endpoint(asio::ip::make_address("::1"), 27016));
    EXPECT_EQ(*calls, 0);
}

}  // namespace
}  // namespace velmora
