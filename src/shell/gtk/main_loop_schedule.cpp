/*
 * Hands each task to GLib as an idle source that runs once.
 */
#include "shell/gtk/main_loop_schedule.hpp"

#include <glib.h>
#include <utility>

namespace velmora::shell::gtk {
namespace {

using Task = std::function<void()>;

gboolean runTask(gpointer task) {
    (*static_cast<Task*>(task))();
    return G_SOURCE_REMOVE;
}

}  // namespace

UiQueue::Schedule mainLoopSchedule() {
    return [](Task run) {
        // GLib's destroy callback frees the task. Default priority, above GTK's redraws, keeps
        // drawing from holding it back.
        g_idle_add_full(G_PRIORITY_DEFAULT, runTask, new Task(std::move(run)),
                        [](gpointer task) { delete static_cast<Task*>(task); });
        return true;
    };
}

}  // namespace velmora::shell::gtk
