#include "shell/gtk/main_loop_queue.hpp"

#include <glib.h>

namespace velmora::shell::gtk {
namespace {

struct Task {
    const std::atomic<bool>& open;
    std::function<void()> work;
};

gboolean runTask(gpointer data) {
    Task& task = *static_cast<Task*>(data);
    if (task.open) {
        task.work();
    }
    return G_SOURCE_REMOVE;
}

}  // namespace

void MainLoopQueue::open() {
    std::lock_guard guard(lock_);
    open_ = true;
}

void MainLoopQueue::close() {
    std::lock_guard guard(lock_);
    open_ = false;
}

bool MainLoopQueue::post(std::function<void()> work) {
    std::lock_guard guard(lock_);
    if (!open_) {
        return false;
    }
    // An idle source is always dispatched by the loop, never run on the posting thread.
    g_idle_add_full(G_PRIORITY_DEFAULT, runTask, new Task{open_, std::move(work)},
                    [](gpointer data) { delete static_cast<Task*>(data); });
    return true;
}

}  // namespace velmora::shell::gtk
