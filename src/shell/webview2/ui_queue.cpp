/*
 * Passes heap-allocated work to the window's thread as a pointer in a posted message. post gives
 * up ownership once the message is queued; run takes it back and frees the work even when the
 * queue is closed.
 */
#include "shell/webview2/ui_queue.hpp"

#include <memory>

namespace velmora::shell::webview2 {

void UiQueue::open(HWND window) {
    std::lock_guard guard(lock_);
    window_ = window;
    open_ = true;
}

void UiQueue::close() {
    std::lock_guard guard(lock_);
    open_ = false;
}

bool UiQueue::post(std::function<void()> work) {
    std::lock_guard guard(lock_);
    if (!open_) {
        return false;
    }
    auto task = std::make_unique<std::function<void()>>(std::move(work));
    if (!PostMessageW(window_, message, 0, reinterpret_cast<LPARAM>(task.get()))) {
        return false;
    }
    // From here the queued message owns the work; when posting fails, `task` still frees it.
    task.release();
    return true;
}

void UiQueue::run(LPARAM work) {
    std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(work));
    if (open_) {
        (*task)();
    }
}

}  // namespace velmora::shell::webview2
