#include "steam/workshop/mod_progress.hpp"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "fake_game.hpp"

namespace velmora {
namespace {

// Alpha downloads for 50 cycles with pct below 50, then Bravo for 50 cycles with pct from 50
// up: a record that mixes two cycles shows a count, a name or a pct that do not belong together.
std::string holds(const ModProgress& record) {
    if (!record.Active) {
        return record.Done == 0 && record.Total == 0 && record.Current.empty() && record.Pct == 0
                   ? ""
                   : "inactive with values";
    }
    bool whole =
        record.Total == 2 && ((record.Done == 0 && record.Current.empty() && record.Pct == 0) ||
                              (record.Done == 0 && record.Current == "Alpha" && record.Pct < 50) ||
                              (record.Done == 1 && record.Current == "Bravo" && record.Pct >= 50) ||
                              (record.Done == 2 && record.Current.empty() && record.Pct == 0));
    return whole ? "" : describe(record);
}

TEST(ModProgress, PollersNeverSeeATornRecordWhileProvisioningRuns) {
    std::string alpha;
    std::string bravo = "0";
    for (int cycle = 0; cycle < 50; ++cycle) {
        alpha += " 16@" + std::to_string(cycle) + "/100";
        bravo += " 32";
    }
    for (int cycle = 0; cycle < 50; ++cycle) {
        bravo += " 16@" + std::to_string(50 + cycle) + "/100";
    }
    FakeGame game;
    game.write(
        fake_steam_client::Script{.items = {{1001, "0" + alpha + " 4"}, {1002, bravo + " 4"}}});

    AppServices services;
    services.getModProgress = getModProgress;
    App app(services);
    std::atomic<bool> finished{false};
    std::atomic<long> reads{0};
    std::atomic<long> activeReads{0};
    std::vector<std::string> torn[2];
    std::vector<std::thread> pollers;
    for (std::vector<std::string>& found : torn) {
        pollers.emplace_back([&] {
            while (!finished) {
                Result<ModProgress> record = app.GetModProgress();
                if (std::string problem = holds(*record); !problem.empty()) {
                    found.push_back(problem);
                }
                activeReads += record->Active ? 1 : 0;
                ++reads;
            }
        });
    }

    ProvisioningRecorder run(game);
    // Each pause lets the pollers in before the next cycle, whatever the scheduler does.
    run.onPause = [&] {
        for (long seen = reads; reads < seen + 2;) {
            std::this_thread::yield();
        }
    };
    Status status = ensureMods({{"1001", "Alpha"}, {"1002", "Bravo"}}, run.hooks);
    finished = true;
    for (std::thread& poller : pollers) {
        poller.join();
    }

    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(run.pauses.size(), 100u);
    EXPECT_GT(activeReads.load(), 0);
    for (const std::vector<std::string>& found : torn) {
        EXPECT_TRUE(found.empty()) << found.front();
    }
    EXPECT_FALSE(app.GetModProgress().Active);
}

}  // namespace
}  // namespace velmora
