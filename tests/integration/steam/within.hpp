#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace velmora {

// Whether `condition` holds within `limit`, looked at every 20 ms: for what another process
// does in its own time (a stand-in starting or ending).
inline bool within(std::chrono::seconds limit, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace velmora
