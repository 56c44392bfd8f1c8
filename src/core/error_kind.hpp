#pragma once

// Why an operation failed, for callers and tests that must tell causes apart; the page only ever
// sees the message. Each kind has a name, its enumerator's, which the helper's exchange carries
// and a failing test prints.

#include <iosfwd>
#include <optional>
#include <string_view>

namespace velmora {

enum class ErrorKind {
    other,
    refused,       // the peer or the system said no: connection refused, access denied
    timeout,       // a deadline passed
    tls,           // certificate or handshake
    httpStatus,    // a reply whose status is not the expected one
    io,            // reading or writing files, pipes, sockets
    protocol,      // the peer's bytes do not follow the protocol
    notFound,      // a file, key, program, process or host that is not there
    invalidInput,  // an argument or a document the operation cannot use
    cancelled      // the user asked for the operation to stop
};

// "refused", "notFound", ...: the enumerator's name.
std::string_view errorKindName(ErrorKind kind);

// The kind with that name, or nothing for a name no kind has.
std::optional<ErrorKind> errorKindNamed(std::string_view name);

// Writes the kind's name, so that logs and failing tests say `refused`, not `1`.
std::ostream& operator<<(std::ostream& out, ErrorKind kind);

}  // namespace velmora
