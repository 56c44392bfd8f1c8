#pragma once

#include <system_error>

#include "core/result.hpp"

namespace velmora {

// What went wrong in an exchange with a game server, told from the socket's or the resolver's
// error; one mapping for every query.
ErrorKind queryErrorKind(const std::error_code& error);

// The failure of a query that ended on that error, with the platform's own text.
Failure queryFailure(const std::error_code& error);

}  // namespace velmora
