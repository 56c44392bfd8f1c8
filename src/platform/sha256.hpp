#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "core/result.hpp"

namespace velmora::platform {

using Sha256Digest = std::array<unsigned char, 32>;

// SHA-256 of a file's contents, read in pieces (never whole).
Result<Sha256Digest> sha256DigestOfFile(const std::filesystem::path& file);

// The same as 64 lowercase hex digits.
Result<std::string> sha256OfFile(const std::filesystem::path& file);

}  // namespace velmora::platform
