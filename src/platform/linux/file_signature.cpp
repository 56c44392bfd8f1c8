/*
 * Checks a file's ECDSA signature over SHA-256 with OpenSSL, hashing the file in 64 KiB pieces so
 * that it never sits in memory whole. A file that cannot be opened or read gives a failure, while
 * an unusable key or a signature that does not match gives false.
 */
#include "platform/file_signature.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "platform/system_error.hpp"

namespace velmora::platform {
namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// The key, when the bytes are one P-256 public key and nothing more.
std::unique_ptr<EVP_PKEY, KeyDeleter> p256Key(std::span<const unsigned char> der) {
    // d2i_PUBKEY moves this pointer past what it parsed, so comparing it with the end of the input
    // reveals trailing bytes.
    const unsigned char* at = der.data();
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(
        d2i_PUBKEY(nullptr, &at, static_cast<long>(der.size())));
    char group[32] = {};
    if (!key || at != der.data() + der.size() || !EVP_PKEY_is_a(key.get(), "EC") ||
        EVP_PKEY_get_group_name(key.get(), group, sizeof group, nullptr) != 1 ||
        std::strcmp(group, "prime256v1") != 0) {
        return nullptr;
    }
    return key;
}

}  // namespace

Result<bool> verifyFileSignature(const std::filesystem::path& file,
                                 std::span<const unsigned char> publicKey,
                                 std::span<const unsigned char> signature) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return systemFailure(errno);
    }
    std::unique_ptr<EVP_PKEY, KeyDeleter> key = p256Key(publicKey);
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    if (!key || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) {
        return false;
    }
    std::array<char, 64 * 1024> buffer;
    while (in) {
        in.read(buffer.data(), buffer.size());
        EVP_DigestVerifyUpdate(context.get(), buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    // Reaching the end of the file leaves badbit clear; a real read error must not be judged by
    // the hash of a partial file.
    if (in.bad()) {
        return systemFailure(errno);
    }
    // A malformed signature may give a negative result rather than 0, so only 1 counts as a match.
    return EVP_DigestVerifyFinal(context.get(), signature.data(), signature.size()) == 1;
}

}  // namespace velmora::platform
