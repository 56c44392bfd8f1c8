#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/result.hpp"

namespace velmora {

// Times what the Workshop helper is doing from a thread of its own, and calls `onExpiry` once
// when one thing has taken longer than its limit: a call into the Steam client library that
// does not return, or a helper that does not start. The owner arms it as each thing begins and
// disarms it between them.
class CallWatchdog {
  public:
    // Fails when no thread can be had.
    static Result<std::unique_ptr<CallWatchdog>> start(std::function<void()> onExpiry);

    explicit CallWatchdog(std::function<void()> onExpiry);
    CallWatchdog(const CallWatchdog&) = delete;
    CallWatchdog& operator=(const CallWatchdog&) = delete;
    // Stops the thread; `onExpiry` is not called any more once this has begun.
    ~CallWatchdog();

    // `what` began now and may take `limit`; replaces what was armed.
    void arm(std::string what, std::chrono::milliseconds limit);
    void disarm();
    // What ran out of time, once the watchdog has fired, with its limit.
    struct Expiry {
        std::string what;
        std::chrono::milliseconds limit;
    };
    std::optional<Expiry> expired() const;

  private:
    void watch();

    std::function<void()> onExpiry_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::optional<Expiry> armed_;
    std::chrono::steady_clock::time_point deadline_;
    std::optional<Expiry> expired_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace velmora
