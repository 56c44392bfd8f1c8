#pragma once

// The one mapping from the system's error codes to our kinds, so that one cause is one kind on
// every platform (a process that has vanished is `notFound` on both): errno values on Linux,
// GetLastError's and Winsock's codes on Windows. Every failure of a system call in the platform
// layer takes its text and kind from here; a call site names a kind itself only for a failure
// of its own making.

#include <system_error>

#include "core/result.hpp"

namespace velmora::platform {

// The kind of an errno value (the generic category, as std::errc and the standard library give
// them on every platform).
ErrorKind genericErrorKind(int code);

// The kind of a code of this system's own: errno on Linux, a Win32 or Winsock code on Windows.
ErrorKind systemErrorKind(int code);

// The kind of either category's code; another category's (a library's own) is `other`.
ErrorKind errorKindOf(const std::error_code& error);

// The system's text for the code with its kind.
Failure systemFailure(const std::error_code& error);
// Of a code of this system's own (see systemErrorKind).
Failure systemFailure(int code);

}  // namespace velmora::platform
