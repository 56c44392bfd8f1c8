/*
 * Computes the SHA-256 digest of a file by streaming it through a Windows CNG hash object. The
 * file passes through one 64 KiB buffer, so memory use does not depend on its size. Small owner
 * types release the file, the hash and the algorithm provider on every return.
 */
#include "platform/sha256.hpp"

#include <windows.h>

#include <array>
#include <bcrypt.h>
#include <system_error>

#include "core/text.hpp"
#include "platform/windows/last_error.hpp"

namespace velmora::platform {
namespace {

struct Algorithm {
    BCRYPT_ALG_HANDLE handle = nullptr;
    ~Algorithm() {
        if (handle != nullptr) {
            BCryptCloseAlgorithmProvider(handle, 0);
        }
    }
};

struct File {
    // CreateFileW reports failure with this value and not with null, so it marks "nothing to
    // close".
    HANDLE handle = INVALID_HANDLE_VALUE;
    ~File() {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
};

Failure lastError() {
    return lastErrorFailure();
}

struct Hash {
    BCRYPT_HASH_HANDLE handle = nullptr;
    ~Hash() {
        if (handle != nullptr) {
            BCryptDestroyHash(handle);
        }
    }
};

}  // namespace

Result<Sha256Digest> sha256DigestOfFile(const std::filesystem::path& file) {
    File in;
    // Sharing for reading only keeps others from opening the file for writing while it is hashed.
    // A file that someone already has open for writing fails to open here.
    in.handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in.handle == INVALID_HANDLE_VALUE) {
        return lastError();
    }
    Algorithm algorithm;
    // Declared after `algorithm` and therefore destroyed before it: the hash goes before the
    // provider it was made from.
    Hash hash;
    if (!BCRYPT_SUCCESS(
            BCryptOpenAlgorithmProvider(&algorithm.handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
        !BCRYPT_SUCCESS(
            BCryptCreateHash(algorithm.handle, &hash.handle, nullptr, 0, nullptr, 0, 0))) {
        return Failure{"SHA-256 недоступен"};
    }
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(in.handle, buffer.data(), static_cast<DWORD>(buffer.size()), &read,
                      nullptr)) {
            return lastError();
        }
        // End of file; an empty file gets here at once and yields the digest of zero bytes.
        if (read == 0) {
            break;
        }
        BCryptHashData(hash.handle, reinterpret_cast<PUCHAR>(buffer.data()), read, 0);
    }
    Sha256Digest digest;
    BCryptFinishHash(hash.handle, digest.data(), static_cast<ULONG>(digest.size()), 0);
    return digest;
}

}  // namespace velmora::platform
