#pragma once

// What each platform's HTTPS backend provides to the client facade: one exchange, redirects
// not followed. One file per platform implements it.

#include <chrono>

#include "community/http_client.hpp"

namespace velmora::detail {

using Deadline = std::chrono::steady_clock::time_point;

// Sends `request` to its https address and hands that reply to `reader`, giving up at
// `deadline`.
Result<ReplyStatus> sendOnce(const HttpRequest& request, Deadline deadline, ReplyReader& reader);

}  // namespace velmora::detail
