/*
 * Queues the retries of failed socket openings and releases the oldest one for each socket that
 * closes.
 */
#include "platform/socket_budget.hpp"

#include <utility>

#include <asio/error.hpp>
#include <asio/post.hpp>

namespace velmora::platform {
namespace {

bool outOfDescriptors(std::error_code ec) {
    return ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
           ec == std::errc::too_many_files_open_in_system;
}

}  // namespace

void SocketBudget::closed() {
    --open_;
    if (!waiting_.empty()) {
        // Posted, so the retry does not run inside closed().
        asio::post(io_, std::move(waiting_.front()));
        waiting_.pop_front();
    }
}

bool SocketBudget::waitForFreeSocket(std::error_code ec, std::function<void()> retry) {
    // With no socket open, no close would come to wake the retry.
    if (open_ == 0 || !outOfDescriptors(ec)) {
        return false;
    }
    waiting_.push_back(std::move(retry));
    return true;
}

}  // namespace velmora::platform
