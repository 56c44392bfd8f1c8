/*
 * Runs getServers against fake A2S servers on the loopback address and checks the statuses it
 * returns. Each test scripts the fake server, builds manifest entries that point at its ports,
 * makes one call and compares the result slot by slot with the manifest. The datagram arrival
 * times and counts kept by the fake server show how the queries were sent: at once, retried or
 * repeated. Results are matched by position, so a test must build its manifest in the order it
 * later checks.
 */
#include "community/a2s/get_servers.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <asio/error.hpp>
#include <gtest/gtest.h>

#include "core/json_writer.hpp"
#include "fake_a2s_server.hpp"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testsupport::FakeA2SScript;
using testsupport::FakeA2SServer;

// A manifest entry for a server on the IPv4 loopback. The fake server's port goes into Query; Port
// is a fixed value that the queries do not depend on, so a test can check that it comes back
// unchanged.
ServerStatus entry(std::string label, std::uint16_t query) {
    ServerStatus status;
    status.Label = std::move(label);
    status.Category = "NoMods";
    status.Host = "127.0.0.1";
    status.Port = 2302;
    status.Query = query;
    return status;
}

// True when more than one port heard its first datagram before any port heard its second, the
// one a client sends only after its server's challenge: asked in turn, only the first port would
// have. Asked at once, a quick server's challenge may be answered while later ports are still
// being asked, so "every port before any second datagram" would be a race, not a rule.
::testing::AssertionResult askedAtOnce(const FakeA2SServer& server) {
    std::vector<std::chrono::steady_clock::time_point> firsts;
    // Starts at the latest possible time, so when no port heard a second datagram every first one
    // counts as earlier.
    std::chrono::steady_clock::time_point firstSecond =
        std::chrono::steady_clock::time_point::max();
    for (std::size_t i = 0; i < server.ports().size(); ++i) {
        const auto arrivals = server.arrivals(i);
        if (arrivals.empty()) {
            return ::testing::AssertionFailure() << "port " << i << " was never asked";
        }
        firsts.push_back(arrivals[0]);
        // On a port that never answers, the second datagram is a retry after the time limit, not
        // the reply to a challenge; the minimum covers both kinds.
        if (arrivals.size() > 1) {
            firstSecond = std::min(firstSecond, arrivals[1]);
        }
    }
    // With first datagrams at 0, 1 and 3 ms and the earliest second at 2 ms, this gives 2, which
    // passes. Asked in turn, the second port's first datagram would follow the first port's
    // second, giving 1.
    const auto before = static_cast<std::size_t>(
        std::count_if(firsts.begin(), firsts.end(),
                      [&](std::chrono::steady_clock::time_point at) { return at < firstSecond; }));
    // With fewer than two ports there is no order to judge, so the check passes.
    if (firsts.size() < 2 || before >= 2) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "only " << before << " port was asked before the first exchange went on";
}

TEST(GetServers, KeepsManifestOrderAndFieldsWithASilentServerInTheMiddle) {
    FakeA2SScript silent;
    silent.silent = true;
    FakeA2SScript second;
    second.info.name = "Second";
    second.info.players = 3;
    second.info.keywords = "external,lqs4,13:30";
    second.info.passworded = true;
    FakeA2SServer server("127.0.0.1", {FakeA2SScript{}, silent, second});

    // The entries carry values that differ from what the servers send, so the checks below can
    // tell a kept manifest field from one written by an answer or a failure.
    List<ServerStatus> manifest =
        std::vector<ServerStatus>{entry("A", server.ports()[0]), entry("B", server.ports()[1]),
                                  entry("C", server.ports()[2])};
    (*manifest)[0].Error = "note from the manifest";
    (*manifest)[0].Badge = "Требует DLC";
    (*manifest)[0].BadgeColor = "#a855f7";
    (*manifest)[0].Mods = std::vector<ModInfo>{{"1559212036", "CF"}};
    (*manifest)[1].Name = "Named by the manifest";
    (*manifest)[1].Players = 7;
    (*manifest)[1].Online = true;
    // What only an answer can say is not carried over from the manifest.
    (*manifest)[1].Queue = 5;
    (*manifest)[1].TimeOfDay = "12:00";
    (*manifest)[1].FirstPersonOnly = (*manifest)[1].BattlEye = (*manifest)[1].Passworded = true;
    (*manifest)[2].Pending = true;

    // Each server is told as soon as its query ends: the silent one last, and as it is returned.
    std::vector<std::pair<std::size_t, ServerStatus>> told;
    // Three attempts of 200 ms each: the silent server holds its query for about 600 ms, long
    // after the loopback answers to the other two.
    const std::vector<ServerStatus> servers = getServers(
        manifest, {3, 200ms},
        [&](std::size_t slot, const ServerStatus& status) { told.emplace_back(slot, status); });

    // Both sizes are asserted, not just expected, because the lines below index into these
    // vectors.
    ASSERT_EQ(servers.size(), 3u);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[2].first, 1u);
    // Compared as JSON, which covers the written fields in one step. Pending must be off for the
    // failed server too, and for the third, whose manifest entry had it on.
    for (const auto& [slot, status] : told) {
        EXPECT_EQ(toJson(status), toJson(servers[slot])) << slot;
        EXPECT_FALSE(status.Pending) << slot;
    }
    EXPECT_TRUE(askedAtOnce(server));

    const ServerStatus& a = servers[0];
    EXPECT_EQ(a.Label, "A");
    EXPECT_TRUE(a.Online);
    EXPECT_EQ(a.Name, "Velmora Test");
    EXPECT_EQ(a.Map, "chernarusplus");
    EXPECT_EQ(a.Players, 12);
    EXPECT_EQ(a.Max, 60);
    // A successful answer leaves the manifest's Error text in place; only a failed query replaces
    // it.
    EXPECT_EQ(a.Error, "note from the manifest");
    EXPECT_EQ(a.Badge, "Требует DLC");
    EXPECT_EQ(a.BadgeColor, "#a855f7");
    ASSERT_TRUE(a.Mods.has_value());
    EXPECT_EQ((*a.Mods)[0].ID, "1559212036");
    EXPECT_EQ(a.Port, 2302);
    EXPECT_EQ(a.Queue, 0);
    EXPECT_EQ(a.TimeOfDay, "06:00");
    EXPECT_TRUE(a.FirstPersonOnly);
    EXPECT_TRUE(a.BattlEye);
    EXPECT_FALSE(a.Passworded);

    const ServerStatus& b = servers[1];
    EXPECT_EQ(b.Label, "B");
    EXPECT_FALSE(b.Online);
    // The expected text is taken from the error code because its wording differs between
    // platforms.
    EXPECT_EQ(b.Error, std::error_code(asio::error::timed_out).message());
    // The name and player count fall back to the manifest's, while Queue, TimeOfDay and the three
    // flags are reset although the manifest had set them.
    EXPECT_EQ(b.Name, "Named by the manifest");
    EXPECT_EQ(b.Players, 7);
    EXPECT_EQ(b.Queue, 0);
    EXPECT_EQ(b.TimeOfDay, "");
    EXPECT_FALSE(b.FirstPersonOnly || b.BattlEye || b.Passworded);
    // Three attempts, each ended by the given limit rather than the default one.
    const auto silentArrivals = server.arrivals(1);
    ASSERT_EQ(silentArrivals.size(), 3u);
    // Three arrivals span two time limits, about 400 ms here; the wide bound leaves room for a
    // slow machine.
    EXPECT_LT(silentArrivals[2] - silentArrivals[0], 6s);

    EXPECT_EQ(servers[2].Label, "C");
    EXPECT_TRUE(servers[2].Online);
    EXPECT_EQ(servers[2].Name, "Second");
    EXPECT_EQ(servers[2].Players, 3);
    // Both values come from the scripted keywords: "lqs4" gives a queue of 4 and "13:30" the time
    // of day.
    EXPECT_EQ(servers[2].Queue, 4);
    EXPECT_EQ(servers[2].TimeOfDay, "13:30");
    EXPECT_FALSE(servers[2].FirstPersonOnly || servers[2].BattlEye);
    EXPECT_TRUE(servers[2].Passworded);
}

// Two hundred queries run together, and each server's name carries its index, so an answer stored
// in the wrong slot shows up as a wrong name. Player counts repeat after 100 and could not tell
// slots 0 and 100 apart.
TEST(GetServers, EveryServerLandsInItsOwnSlot) {
    constexpr std::size_t count = 200;
    std::vector<FakeA2SScript> scripts(count);
    for (std::size_t i = 0; i < count; ++i) {
        scripts[i].info.name = "Server " + std::to_string(i);
        scripts[i].info.players = static_cast<std::uint8_t>(i % 100);
        // Later servers answer sooner, so replies come back out of order.
        scripts[i].infoDelay = std::chrono::milliseconds((count - i) % 20);
    }
    FakeA2SServer server("127.0.0.1", std::move(scripts));
    std::vector<ServerStatus> manifest;
    for (std::size_t i = 0; i < count; ++i) {
        manifest.push_back(entry(std::to_string(i), server.ports()[i]));
    }

    const std::vector<ServerStatus> servers = getServers(manifest, {3, 2s});

    EXPECT_TRUE(askedAtOnce(server));
    ASSERT_EQ(servers.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_TRUE(servers[i].Online) << i << ": " << servers[i].Error;
        EXPECT_EQ(servers[i].Label, std::to_string(i));
        EXPECT_EQ(servers[i].Name, "Server " + std::to_string(i));
        EXPECT_EQ(servers[i].Players, static_cast<std::int64_t>(i % 100));
    }
}

TEST(GetServers, ARefusedServerAmongAnsweringOnesFailsAtOnceAndAlone) {
#ifdef _WIN32
    GTEST_SKIP() << "Wine delivers no port-unreachable for UDP, so there the query waits for its "
                    "deadline; Windows reports it as a reset, which is refused like Linux's";
#endif
    FakeA2SScript second;
    second.info.name = "Second";
    FakeA2SServer server("127.0.0.1", {FakeA2SScript{}, second});
    // Chosen once the fake server holds its ports, so the closed port cannot be one of them.
    const std::uint16_t closedPort = testsupport::portNobodyListensOn();
    std::vector<ServerStatus> manifest{entry("A", server.ports()[0]), entry("closed", closedPort),
                                       entry("B", server.ports()[1])};
    // An IPv6 server in the same call, where loopback has IPv6.
    std::unique_ptr<FakeA2SServer> v6;
    // The entry is added only after the server has been built. Without IPv6 loopback the
    // constructor throws, v6 stays null and the manifest keeps three entries.
    try {
        v6 = std::make_unique<FakeA2SServer>("::1", std::vector<FakeA2SScript>{FakeA2SScript{}});
        manifest.push_back(entry("six", v6->ports()[0]));
        manifest.back().Host = "::1";
    } catch (const std::exception&) {
    }

    const auto start = std::chrono::steady_clock::now();
    const std::vector<ServerStatus> servers = getServers(manifest, {3, 5s});
    const auto took = std::chrono::steady_clock::now() - start;

    // A refusal missed even once would cost a whole deadline.
    EXPECT_LT(took, 5s);
    ASSERT_EQ(servers.size(), manifest.size());
    EXPECT_TRUE(servers[0].Online) << servers[0].Error;
    EXPECT_EQ(servers[0].Name, "Velmora Test");
    EXPECT_FALSE(servers[1].Online);
    EXPECT_EQ(servers[1].Error, std::error_code(asio::error::connection_refused).message());
    EXPECT_TRUE(servers[2].Online) << servers[2].Error;
    EXPECT_EQ(servers[2].Name, "Second");
    if (v6) {
        EXPECT_TRUE(servers[3].Online) << servers[3].Error;
    }
}

// Entries are not merged by address: three that share one port are queried separately, and each
// gets the answer.
TEST(GetServers, EntriesNamingTheSameServerEachGetTheirAnswer) {
    FakeA2SServer server("127.0.0.1", {FakeA2SScript{}});
    const std::uint16_t port = server.ports()[0];
    const std::vector<ServerStatus> servers =
        getServers(std::vector<ServerStatus>{entry("A", port), entry("A again", port),
                                             entry("A once more", port)},
                   {1, 2s});

    ASSERT_EQ(servers.size(), 3u);
    for (const ServerStatus& status : servers) {
        EXPECT_TRUE(status.Online) << status.Label << ": " << status.Error;
        EXPECT_EQ(status.Name, "Velmora Test") << status.Label;
    }
    // Three entries times two datagrams, the opening request and the one after the challenge. The
    // single attempt allowed above keeps retries out of the count.
    EXPECT_EQ(server.requestCount(0), 6u);
}

// An absent list and an empty one both give an empty result.
TEST(GetServers, NoServersNoQueries) {
    EXPECT_TRUE(getServers(std::nullopt).empty());
    EXPECT_TRUE(getServers(std::vector<ServerStatus>{}).empty());
}

}  // namespace
}  // namespace velmora
