/*
 * Holds one progress value for the whole process behind a mutex; the setter replaces it as a unit
 * and the getter returns a copy.
 */
#include "steam/workshop/mod_progress.hpp"

#include <mutex>
#include <utility>

namespace velmora {
namespace {

struct ProgressRecord {
    std::mutex lock;
    ModProgress value;
};

// A function-local static is built on first use, and the language makes that safe between threads.
ProgressRecord& progressRecord() {
    static ProgressRecord record;
    return record;
}

}  // namespace

void setModProgress(bool active, std::int64_t done, std::int64_t total, std::string current,
                    std::int64_t pct) {
    ModProgress next{active, done, total, std::move(current), pct};
    ProgressRecord& record = progressRecord();
    std::lock_guard guard(record.lock);
    // Swapping leaves the old value in `next`, which outlives the guard, so its string is freed
    // after the lock is released.
    std::swap(record.value, next);
}

ModProgress getModProgress() {
    ProgressRecord& record = progressRecord();
    std::lock_guard guard(record.lock);
    return record.value;
}

}  // namespace velmora
