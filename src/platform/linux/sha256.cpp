/*
 * Computes a file's SHA-256 with an OpenSSL digest context, feeding it 64 KiB at a time so that a
 * large file never sits in memory whole.
 */
#include "platform/sha256.hpp"

#include <cerrno>
#include <fstream>
#include <memory>
#include <system_error>

#include <openssl/evp.h>

#include "core/text.hpp"
#include "platform/system_error.hpp"

namespace velmora::platform {

Result<Sha256Digest> sha256DigestOfFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return systemFailure(errno);
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        return Failure{"SHA-256 недоступен"};
    }
    std::array<char, 64 * 1024> buffer;
    while (in) {
        in.read(buffer.data(), buffer.size());
        // The last read may come up short and fail the stream, yet the bytes it did get, counted
        // by gcount, belong in the digest.
        EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    // End of file leaves badbit clear, so only a read error becomes a failure here.
    if (in.bad()) {
        return systemFailure(errno);
    }
    Sha256Digest digest;
    EVP_DigestFinal_ex(context.get(), digest.data(), nullptr);
    return digest;
}

}  // namespace velmora::platform
