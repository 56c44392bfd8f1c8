/*
 * Guards one download's progress with a mutex, so that get() returns a copy whose fields belong to
 * the same moment.
 */
#include "community/update_progress.hpp"

#include <limits>

namespace velmora {
namespace {

std::int64_t clamped(std::uint64_t bytes) {
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(bytes < largest ? bytes : largest);
}

}  // namespace

void UpdateProgressRecord::begin(std::optional<std::uint64_t> total) {
    std::lock_guard guard(lock_);
    // Starting again resets the count; a total that was not announced is stored as 0.
    value_ = UpdateProgress{true, 0, total ? clamped(*total) : 0};
}

void UpdateProgressRecord::received(std::uint64_t bytes) {
    std::lock_guard guard(lock_);
    value_.Received = clamped(static_cast<std::uint64_t>(value_.Received) + bytes);
}

void UpdateProgressRecord::end() {
    // The byte counts stay readable until the next begin().
    std::lock_guard guard(lock_);
    value_.Active = false;
}

UpdateProgress UpdateProgressRecord::get() const {
    std::lock_guard guard(lock_);
    return value_;
}

}  // namespace velmora
