#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace velmora {

// A few threads that run blocking name lookups, so that however many host names a manifest
// lists, lookups never take more than `workers` threads. Jobs run in the order they come; a
// thread starts only when every existing one is busy.
class LookupPool {
  public:
    explicit LookupPool(std::size_t workers);
    // Threads still in a job finish it and then end; jobs not yet started are dropped.
    ~LookupPool();
    LookupPool(const LookupPool&) = delete;
    LookupPool& operator=(const LookupPool&) = delete;

    void post(std::function<void()> job);

    // The pool every server query of the process shares. Its threads end with the process.
    static LookupPool& shared();

  private:
    struct State {
        std::mutex mu;
        std::condition_variable ready;
        std::deque<std::function<void()>> jobs;
        std::size_t threads = 0;
        std::size_t idle = 0;
        bool stopping = false;
    };
    static void work(const std::shared_ptr<State>& state);

    std::size_t workers_;
    std::shared_ptr<State> state_;
};

}  // namespace velmora
