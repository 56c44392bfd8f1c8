#pragma once

#include <atomic>
#include <functional>
#include <mutex>

namespace velmora::shell::gtk {

// Carries work from any thread to the GTK main loop, and only while that loop runs. GLib runs
// work at once on the posting thread when no loop owns the context, so after the loop has
// returned a late bridge reply or window call would touch a destroyed window from a worker;
// here such work is dropped instead, as is work still queued when the loop stops.
class MainLoopQueue {
  public:
    // On the main thread, before the loop starts.
    void open();
    // On the main thread, as the loop stops: nothing posted or still queued runs after this.
    void close();
    // Queues `work` for the main loop; false, and nothing runs, once the queue is closed.
    bool post(std::function<void()> work);

  private:
    std::mutex lock_;
    std::atomic<bool> open_{false};
};

}  // namespace velmora::shell::gtk
