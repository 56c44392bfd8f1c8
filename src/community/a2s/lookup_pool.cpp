#include "community/a2s/lookup_pool.hpp"

#include <system_error>
#include <thread>

namespace velmora {

LookupPool::LookupPool(std::size_t workers)
    : workers_(workers), state_(std::make_shared<State>()) {}

LookupPool::~LookupPool() {
    {
        std::lock_guard lock(state_->mu);
        state_->stopping = true;
        state_->jobs.clear();
    }
    state_->ready.notify_all();
}

LookupPool& LookupPool::shared() {
    // Never destroyed: a lookup may still hang in the system's resolver when the program ends.
    static LookupPool* pool = new LookupPool(8);
    return *pool;
}

void LookupPool::post(std::function<void()> job) {
    std::lock_guard lock(state_->mu);
    state_->jobs.push_back(std::move(job));
    if (state_->idle == 0 && state_->threads < workers_) {
        try {
            std::thread([state = state_] { work(state); }).detach();
            ++state_->threads;
        } catch (const std::system_error&) {
            // No thread to spare: the job waits for a running one, and a query that needs it
            // meets its own deadline meanwhile.
        }
    } else {
        state_->ready.notify_one();
    }
}

void LookupPool::work(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mu);
    for (;;) {
        ++state->idle;
        state->ready.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
        --state->idle;
        if (state->jobs.empty()) {
            --state->threads;
            return;
        }
        std::function<void()> job = std::move(state->jobs.front());
        state->jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace velmora
