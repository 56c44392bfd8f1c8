/*
 * Turns an error code into the message its own category gives.
 */
#include "platform/error_text.hpp"

namespace velmora::platform {

std::string errorText(const std::error_code& error) {
    return error.message();
}

}  // namespace velmora::platform
