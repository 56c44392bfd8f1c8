#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "core/result.hpp"
#include "core/text.hpp"

namespace velmora::platform {

using Sha256Digest = std::array<unsigned char, 32>;

// SHA-256 of a file's contents, read in pieces (never whole).
Result<Sha256Digest> sha256DigestOfFile(const std::filesystem::path& file);

// The same as 64 lowercase hex digits.
inline Result<std::string> sha256OfFile(const std::filesystem::path& file) {
    Result<Sha256Digest> digest = sha256DigestOfFile(file);
    if (!digest) {
        return digest.failure();
    }
    return hexLower(*digest);
}

}  // namespace velmora::platform
