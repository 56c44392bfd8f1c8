#include <atomic>
#include <glib.h>
#include <thread>

#include <gtest/gtest.h>

#include "shell/gtk/main_loop_schedule.hpp"
#include "shell/ui_queue.hpp"

namespace velmora::shell::gtk {
namespace {

// Runs the default context's pending sources, as the main loop would, a bounded number of times.
void dispatchPending() {
    for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

TEST(MainLoopSchedule, RunsWorkOnTheLoopOnlyWhileOpen) {
    UiQueue queue;
    std::atomic<int> ran{0};
    std::thread::id ranOn;

    queue.open(mainLoopSchedule());
    std::thread worker([&] {
        EXPECT_TRUE(queue.post([&] {
            ranOn = std::this_thread::get_id();
            ++ran;
        }));
    });
    worker.join();
    EXPECT_EQ(ran, 0) << "queued, not run on the posting thread";
    dispatchPending();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(MainLoopSchedule, DropsWorkQueuedBeforeTheQuitAndPostedAfterIt) {
    UiQueue queue;
    queue.open(mainLoopSchedule());
    std::atomic<int> ran{0};
    // A reply that raced the quit: queued, but the loop stops before it runs.
    ASSERT_TRUE(queue.post([&] { ++ran; }));
    queue.close();
    // A reply that arrives after quit, from a worker, with no loop owning the context.
    std::thread worker([&] { EXPECT_FALSE(queue.post([&] { ++ran; })); });
    worker.join();
    dispatchPending();
    EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace velmora::shell::gtk
