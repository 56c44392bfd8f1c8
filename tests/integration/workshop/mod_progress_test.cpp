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
                ModProgress record = app.GetModProgress();
                if (std::string problem = holds(record); !problem.empty()) {
                    found.push_back(problem);
                }
                activeReads += record.Active ? 1 : 0;
                ++reads;
            }
        });
    }

    // The records a run publishes, as the launcher turns the helper's cycles into them; each
    // one lets the pollers in before the next, whatever the scheduler does.
    auto publish = [&](ModProgress record) {
        setModProgress(record.Active, record.Done, record.Total, record.Current, record.Pct);
        for (long seen = reads; reads < seen + 2;) {
            std::this_thread::yield();
        }
    };
    publish({true, 0, 2, "", 0});
    for (int cycle = 0; cycle < 50; ++cycle) {
        publish({true, 0, 2, "Alpha", cycle});
    }
    for (int cycle = 0; cycle < 50; ++cycle) {
        publish({true, 1, 2, "Bravo", 50 + cycle});
    }
    publish({true, 2, 2, "", 0});
    publish({});
    finished = true;
    for (std::thread& poller : pollers) {
        poller.join();
    }

    EXPECT_GT(activeReads.load(), 0);
    for (const std::vector<std::string>& found : torn) {
        EXPECT_TRUE(found.empty()) << found.front();
    }
    EXPECT_FALSE(app.GetModProgress().Active);
}

}  // namespace
}  // namespace velmora
