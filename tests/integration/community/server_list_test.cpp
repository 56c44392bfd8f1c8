/*
 * Runs `ServerList::refresh` against a manifest served by the community fixture and three fake
 * game servers on the local machine, the middle one silent. That silence keeps a refresh running
 * long enough to be looked at from outside. The tests that need such a look start the refresh on a
 * second thread, poll `progress()` through `progressShows` on their own, then collect the finished
 * list from the future. The waits are tuned to each other: a poll must give up before the delay
 * that holds its refresh has run out.
 */
#include "community/server_list.hpp"

#include <array>
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "community_fixture.hpp"
#include "fake_a2s_server.hpp"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testsupport::FakeA2SScript;
using testsupport::FakeA2SServer;
using testsupport::Reply;

// The site lists a server that answers, a silent one and another that answers, in that order.
class ServerListTest : public CommunityTest {
  protected:
    void SetUp() override {
        CommunityTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so without this check the
        // setup would go on with a half-made fixture.
        if (HasFatalFailure()) {
            return;
        }
        FakeA2SScript silent;
        silent.silent = true;
        gameServers = std::make_unique<FakeA2SServer>(
            "127.0.0.1", std::vector<FakeA2SScript>{FakeA2SScript{}, silent, FakeA2SScript{}});
        nlohmann::json servers = nlohmann::json::array();
        const std::array labels{"S0", "S1", "S2"};
        for (std::size_t i = 0; i < labels.size(); ++i) {
            // `query` carries the port the fake server really has. The scripts and `labels` share
            // one order, so S1 is the silent server in every test.
            servers.push_back({{"label", labels[i]},
                               {"host", "127.0.0.1"},
                               {"port", 2302 + i},
                               {"query", gameServers->ports()[i]}});
        }
        // What only an answer can say: a server still asked says none of it.
        servers[1]["passworded"] = true;
        servers[1]["queue"] = 5;
        manifest = nlohmann::json{{"servers", servers}}.dump();
    }

    // Checks the progress every 10 ms until `wanted` holds, for at most `limit`.
    template <class Wanted>
    static bool progressShows(ServerList& list, Wanted wanted, ListProgress& seen,
                              std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // The snapshot is stored before it is tested, so `seen` ends as the very one that
        // satisfied `wanted`, or as the last one taken when time ran out.
        while (!wanted(seen = list.progress())) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    std::unique_ptr<FakeA2SServer> gameServers;
    std::string manifest;
};

TEST_F(ServerListTest, EachServerIsKnownAsItAnswersWhileASilentOneHoldsTheRefresh) {
    community->setReply("/launcher.json", Reply{.body = manifest});
    // The silent server holds the refresh for 2 s while the poll below gives up after 1.5 s, so
    // both answers have to show up before its deadline.
    ServerList list(std::make_shared<ManifestCache>(settings()), {1, 2s});
    EXPECT_FALSE(list.progress().Active);
    EXPECT_TRUE(list.progress().Servers.empty());

    // `launch::async` is needed: a deferred call would not begin until `get()`, and the poll would
    // see nothing.
    auto refresh = std::async(std::launch::async, [&] { return list.refresh(); });
    ListProgress seen;
    EXPECT_TRUE(progressShows(
        list,
        [](const ListProgress& progress) {
            // The size comes first because the list may still be empty, and indexing it then would
            // be undefined.
            return progress.Servers.size() == 3 && progress.Servers[0].Online &&
                   progress.Servers[2].Online;
        },
        seen, 1500ms));
    const std::vector<ServerStatus> servers = refresh.get();
    EXPECT_TRUE(seen.Active);
    EXPECT_TRUE(seen.Servers[1].Pending) << "the silent server's deadline had not passed";
    EXPECT_FALSE(seen.Servers[1].Passworded);
    EXPECT_EQ(seen.Servers[1].Queue, 0);
    EXPECT_FALSE(seen.Servers[0].Pending);
    EXPECT_EQ(seen.Servers[0].Label, "S0");

    ASSERT_EQ(servers.size(), 3u);
    EXPECT_FALSE(servers[1].Online);
    EXPECT_FALSE(servers[1].Pending);
    const ListProgress after = list.progress();
    EXPECT_FALSE(after.Active);
    ASSERT_EQ(after.Servers.size(), 3u);
    EXPECT_FALSE(after.Servers[1].Pending);
    EXPECT_EQ(after.EarlierVisitAt, 0);
}

TEST_F(ServerListTest, WhileTheManifestIsFetchedTheNewestKnownStandsInWithEveryServerPending) {
    community->setReply("/launcher.json", Reply{.body = manifest});
    // A lifetime of zero makes the second refresh go back to the site instead of settling for the
    // cached manifest.
    auto cache = std::make_shared<ManifestCache>(settings(), ManifestCacheOptions{.lifetime = 0ms});
    ServerList list(cache, {1, 200ms});
    // Fills the cache. Without this first refresh no manifest would be known to stand in for the
    // delayed one.
    list.refresh();

    // The reply's 1.5 s delay outlasts the 1 s poll, so the snapshot is taken while the manifest
    // is still on its way.
    community->setReply("/launcher.json", Reply{.body = manifest, .delay = 1500ms});
    auto refresh = std::async(std::launch::async, [&] { return list.refresh(); });
    ListProgress seen;
    EXPECT_TRUE(progressShows(
        list, [](const ListProgress& progress) { return progress.Active; }, seen, 1s));
    refresh.get();
    ASSERT_EQ(seen.Servers.size(), 3u);
    // S0 and S2 answered the first refresh, yet they must be pending and offline here: old answers
    // are not carried over.
    for (const ServerStatus& server : seen.Servers) {
        EXPECT_TRUE(server.Pending) << server.Label;
        EXPECT_FALSE(server.Online) << server.Label;
    }
}

TEST_F(ServerListTest, ACallDuringARefreshWaitsForItsListInsteadOfAskingAgain) {
    community->setReply("/launcher.json", Reply{.body = manifest});
    ServerList list(std::make_shared<ManifestCache>(settings()), {1, 1500ms});
    auto first = std::async(std::launch::async, [&] { return list.refresh(); });
    ListProgress seen;
    ASSERT_TRUE(progressShows(
        list, [](const ListProgress& progress) { return progress.Active; }, seen, 1s));
    // Started only once the first refresh has been seen active, with the silent server still
    // holding it for up to 1.5 s, so the two calls overlap.
    auto second = std::async(std::launch::async, [&] { return list.refresh(); });
    const std::vector<ServerStatus> a = first.get();
    const std::vector<ServerStatus> b = second.get();
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_TRUE(b[0].Online);
    EXPECT_FALSE(b[1].Online);
    // The silent server hears one datagram for each query of the list that runs.
    EXPECT_EQ(gameServers->requestCount(1), 1u);

    list.refresh();
    EXPECT_EQ(gameServers->requestCount(1), 2u) << "a refresh after the last one asks again";
}

}  // namespace
}  // namespace velmora
