#include "shell/ui_queue.hpp"

#include <utility>

namespace velmora::shell {

void UiQueue::open(Schedule schedule) {
    std::lock_guard guard(lock_);
    schedule_ = std::move(schedule);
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
    // The flag is read again when the work runs: a quit may have come in between.
    return schedule_([this, work = std::move(work)] {
        if (open_) {
            work();
        }
    });
}

}  // namespace velmora::shell
