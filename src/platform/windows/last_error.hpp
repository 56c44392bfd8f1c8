#pragma once

#include <string>

namespace velmora::platform {

// The text of the calling thread's last Win32 error, in UTF-8.
std::string lastErrorText();

}  // namespace velmora::platform
