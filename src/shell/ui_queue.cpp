#include "shell/ui_queue.hpp"

#include <future>
#include <memory>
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

Status callOnUi(UiQueue& ui, std::function<Status()> work, std::chrono::milliseconds limit) {
    auto outcome = std::make_shared<std::promise<Status>>();
    std::future<Status> done = outcome->get_future();
    const Failure closing{"окно лаунчера закрывается", ErrorKind::other};
    // Work the queue drops is destroyed unrun, which breaks the promise and ends the wait.
    if (!ui.post([outcome = std::move(outcome), work = std::move(work)] {
            outcome->set_value(work());
        })) {
        return closing;
    }
    if (done.wait_for(limit) != std::future_status::ready) {
        return Failure{"окно лаунчера не ответило", ErrorKind::timeout};
    }
    try {
        return done.get();
    } catch (const std::future_error&) {
        return closing;
    }
}

}  // namespace velmora::shell
