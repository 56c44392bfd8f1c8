/*
 * Turns an error code into a Failure: the category chooses the table that gives the kind, and
 * errorText gives the words. The overload for a bare number first attaches the system category,
 * then takes the same path.
 */
#include "platform/system_error.hpp"

#include "platform/error_text.hpp"

namespace velmora::platform {

ErrorKind genericErrorKind(int code) {
    // std::errc enumerators have the errno values, so the number can be compared directly: ENOENT,
    // 2 on Linux, gives `notFound`.
    switch (static_cast<std::errc>(code)) {
        case std::errc::no_such_file_or_directory:
        case std::errc::not_a_directory:
        case std::errc::no_such_process:
        case std::errc::no_such_device:
        case std::errc::no_such_device_or_address:
        case std::errc::address_not_available:
            return ErrorKind::notFound;
        case std::errc::permission_denied:
        case std::errc::operation_not_permitted:
        case std::errc::file_exists:
        case std::errc::read_only_file_system:
        case std::errc::connection_refused:
        case std::errc::text_file_busy:
        case std::errc::device_or_resource_busy:
            return ErrorKind::refused;
        case std::errc::timed_out:
            return ErrorKind::timeout;
        case std::errc::invalid_argument:
        case std::errc::filename_too_long:
        case std::errc::too_many_symbolic_link_levels:
        case std::errc::is_a_directory:
        case std::errc::executable_format_error:
        case std::errc::argument_out_of_domain:
        case std::errc::value_too_large:
            return ErrorKind::invalidInput;
        case std::errc::operation_canceled:
            return ErrorKind::cancelled;
        // Codes not listed above, such as a full disk, count as input/output trouble.
        default:
            return ErrorKind::io;
    }
}

ErrorKind errorKindOf(const std::error_code& error) {
    if (error.category() == std::generic_category()) {
        return genericErrorKind(error.value());
    }
    // The same number can mean different things in the two categories: on Windows, system code 5
    // is access denied, while errno 5 is an I/O error.
    if (error.category() == std::system_category()) {
        return systemErrorKind(error.value());
    }
    return ErrorKind::other;
}

Failure systemFailure(const std::error_code& error) {
    return Failure{errorText(error), errorKindOf(error)};
}

Failure systemFailure(int code) {
    return systemFailure(std::error_code(code, std::system_category()));
}

}  // namespace velmora::platform
