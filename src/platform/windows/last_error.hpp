#pragma once

#include <string>

#include "core/result.hpp"

namespace velmora::platform {

// The text of the calling thread's last Win32 error, in UTF-8.
std::string lastErrorText();

// The calling thread's last Win32 error as a failure: its text and its kind (system_error.hpp).
Failure lastErrorFailure();

}  // namespace velmora::platform
