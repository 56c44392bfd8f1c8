#pragma once

// UTF-8 <-> UTF-16 for the wide Win32 calls; only code built for Windows alone uses it.

#include <string>
#include <string_view>

namespace velmora::platform {

std::wstring toWide(std::string_view utf8);
std::string fromWide(std::wstring_view wide);

}  // namespace velmora::platform
