/*
 * Translates error kinds to names and back through one table, so both directions and the stream
 * output agree. Each lookup is a linear search that stops at the first match.
 */
#include "core/error_kind.hpp"

#include <array>
#include <ostream>
#include <utility>

namespace velmora {
namespace {

// A new enumerator needs a row here and a larger array size; without the row its name comes out as
// "other" and would read back as that kind.
constexpr std::array<std::pair<ErrorKind, std::string_view>, 10> kindNames{{
    {ErrorKind::other, "other"},
    {ErrorKind::refused, "refused"},
    {ErrorKind::timeout, "timeout"},
    {ErrorKind::tls, "tls"},
    {ErrorKind::httpStatus, "httpStatus"},
    {ErrorKind::io, "io"},
    {ErrorKind::protocol, "protocol"},
    {ErrorKind::notFound, "notFound"},
    {ErrorKind::invalidInput, "invalidInput"},
    {ErrorKind::cancelled, "cancelled"},
}};

}  // namespace

std::string_view errorKindName(ErrorKind kind) {
    for (const auto& [value, name] : kindNames) {
        if (value == kind) {
            return name;
        }
    }
    return "other";
}

std::optional<ErrorKind> errorKindNamed(std::string_view name) {
    for (const auto& [value, known] : kindNames) {
        if (known == name) {
            return value;
        }
    }
    return std::nullopt;
}

std::ostream& operator<<(std::ostream& out, ErrorKind kind) {
    return out << errorKindName(kind);
}

}  // namespace velmora
