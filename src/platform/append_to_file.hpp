#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace velmora::platform {

// Appends `bytes` at the end of the file at `path` (made when missing) in one write of the
// system's append mode, so that lines that several threads or processes append never mix, and a
// process that dies afterwards has lost none of them. Fails with the system's text when the file
// cannot be opened or written.
Status appendToFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace velmora::platform
