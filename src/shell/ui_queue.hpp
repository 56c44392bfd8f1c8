#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

#include "core/result.hpp"

namespace velmora::shell {

// Carries work from any thread to the window's thread, where the web view must be used, and
// only while the window's loop runs: work posted before `open` or after `close`, and work still
// queued at `close`, is dropped, so a late bridge reply or window call never touches a closed
// window. The platform's part is how its loop is reached (a window message, an idle source).
class UiQueue {
  public:
    // Hands `run` to the platform's loop, which calls it once, later, on the window's thread
    // (never at once on the calling thread); false when the loop cannot take it.
    using Schedule = std::function<bool(std::function<void()> run)>;

    // On the window's thread, before its loop starts.
    void open(Schedule schedule);
    // On the window's thread, as its loop stops.
    void close();
    // Queues `work` for the window's thread; false, and nothing runs, when the queue is closed
    // or the loop cannot take it. The queue must outlive the work it has handed on.
    bool post(std::function<void()> work);

  private:
    std::mutex lock_;
    Schedule schedule_;
    std::atomic<bool> open_{false};
};

// Runs `work` on the window's thread and waits, at most `limit`, for its outcome. Fails when the
// queue drops the work (the window is closing) or the window's thread does not get to it in
// time; the work may then still run later. Never called on the window's thread, which would
// wait for itself.
Status callOnUi(UiQueue& ui, std::function<Status()> work, std::chrono::milliseconds limit);

}  // namespace velmora::shell
