#pragma once

#include <filesystem>
#include <span>

#include "core/result.hpp"

namespace velmora::platform {

// Whether `signature` is an ECDSA P-256 signature over SHA-256 of the file's whole content,
// DER-encoded as `openssl dgst -sha256 -sign` writes it, made with the private key of
// `publicKey` (a DER SubjectPublicKeyInfo, as `openssl pkey -pubout -outform DER` writes it).
// False for any signature or key that is not such; fails only when the file cannot be read.
Result<bool> verifyFileSignature(const std::filesystem::path& file,
                                 std::span<const unsigned char> publicKey,
                                 std::span<const unsigned char> signature);

}  // namespace velmora::platform
