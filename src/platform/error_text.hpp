#pragma once

#include <string>
#include <system_error>

namespace velmora::platform {

// The platform's own text for an error, in UTF-8. On Windows the standard library asks for the
// text in the ANSI code page, which on a Russian system is not UTF-8; this asks for UTF-16.
std::string errorText(const std::error_code& error);

}  // namespace velmora::platform
