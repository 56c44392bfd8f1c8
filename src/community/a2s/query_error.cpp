#include "community/a2s/query_error.hpp"

#include <asio/error.hpp>

#include "platform/error_text.hpp"

namespace velmora {

ErrorKind queryErrorKind(const std::error_code& error) {
    if (error == asio::error::timed_out) {
        return ErrorKind::timeout;
    }
    // Windows reports a port where nobody listens as a reset of the UDP "connection".
    if (error == asio::error::connection_refused || error == asio::error::connection_reset) {
        return ErrorKind::refused;
    }
    if (error == asio::error::host_not_found || error == asio::error::host_not_found_try_again ||
        error == asio::error::no_data) {
        return ErrorKind::notFound;
    }
    // The resolver's answer to a port outside 0 to 65535.
    if (error == asio::error::service_not_found) {
        return ErrorKind::invalidInput;
    }
    return ErrorKind::io;
}

Failure queryFailure(const std::error_code& error) {
    return Failure{platform::errorText(error), queryErrorKind(error)};
}

}  // namespace velmora
