/*
 * Hands a heap-allocated task over in a posted message's LPARAM: the scheduling closure gives up
 * ownership and runScheduled takes it back.
 */
#include "shell/webview2/window_message_schedule.hpp"

#include <memory>
#include <utility>

namespace velmora::shell::webview2 {

using Task = std::function<void()>;

UiQueue::Schedule windowMessageSchedule(HWND window) {
    return [window](Task run) {
        auto task = std::make_unique<Task>(std::move(run));
        if (!PostMessageW(window, scheduledWorkMessage, 0, reinterpret_cast<LPARAM>(task.get()))) {
            return false;
        }
        // Released only after a successful post; otherwise the task is freed here.
        task.release();
        return true;
    };
}

void runScheduled(LPARAM work) {
    std::unique_ptr<Task> task(reinterpret_cast<Task*>(work));
    (*task)();
}

}  // namespace velmora::shell::webview2
