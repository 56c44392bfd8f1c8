#pragma once

#include <filesystem>
#include <string>

#include "core/result.hpp"

namespace velmora::platform {

// SHA-256 of a file's contents as 64 lowercase hex digits, read in pieces (never whole).
Result<std::string> sha256OfFile(const std::filesystem::path& file);

}  // namespace velmora::platform
