/*
 * Runs one thread that sleeps on a condition variable until the armed deadline passes, then
 * records the expiry and calls the owner's callback. Arming, disarming and destruction change the
 * shared state under lock_ and wake the thread, which reads that state afresh, so a new deadline
 * takes effect at once. The thread ends with its first expiry, after which arming has no effect.
 */
#include "steam/workshop/call_watchdog.hpp"

#include <system_error>
#include <utility>

namespace velmora {

Result<std::unique_ptr<CallWatchdog>> CallWatchdog::start(std::function<void()> onExpiry) {
    try {
        return std::make_unique<CallWatchdog>(std::move(onExpiry));
    } catch (const std::system_error& error) {
        return Failure{"Не удалось запустить поток лаунчера: " + std::string(error.what()),
                       ErrorKind::other};
    }
}

CallWatchdog::CallWatchdog(std::function<void()> onExpiry)
    : onExpiry_(std::move(onExpiry)), thread_([this] { watch(); }) {}

CallWatchdog::~CallWatchdog() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void CallWatchdog::arm(std::string what, std::chrono::milliseconds limit) {
    {
        std::lock_guard guard(lock_);
        armed_ = Expiry{std::move(what), limit};
        deadline_ = std::chrono::steady_clock::now() + limit;
    }
    changed_.notify_all();
}

void CallWatchdog::disarm() {
    {
        std::lock_guard guard(lock_);
        armed_.reset();
    }
    changed_.notify_all();
}

std::optional<CallWatchdog::Expiry> CallWatchdog::expired() const {
    std::lock_guard guard(lock_);
    return expired_;
}

void CallWatchdog::watch() {
    std::unique_lock guard(lock_);
    while (!stopping_ && !expired_) {
        if (!armed_) {
            changed_.wait(guard);
        } else if (std::chrono::steady_clock::now() < deadline_) {
            changed_.wait_until(guard, deadline_);
        } else {
            expired_ = std::move(armed_);
            armed_.reset();
            // Runs with lock_ held, so the callback must not call into this watchdog: the mutex is
            // not recursive.
            onExpiry_();
        }
    }
}

}  // namespace velmora
