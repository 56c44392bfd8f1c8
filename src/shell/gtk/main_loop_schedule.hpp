#pragma once

#include "shell/ui_queue.hpp"

namespace velmora::shell::gtk {

// How the UI queue reaches the GTK main loop: one idle source of the default context per task,
// always dispatched by the loop, never run on the posting thread.
UiQueue::Schedule mainLoopSchedule();

}  // namespace velmora::shell::gtk
