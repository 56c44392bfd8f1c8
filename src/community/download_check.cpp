/*
 * Implements the checks a downloaded launcher must pass: its first bytes must look like a program
 * for this system, its SHA-256 must match, and its signature must verify. Each check reads the
 * file by itself and keeps no state between calls. A file that cannot be read is reported apart
 * from one that was read and refused.
 */
#include "community/download_check.hpp"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "core/text.hpp"
#include "platform/executable_format.hpp"
#include "platform/file_signature.hpp"
#include "platform/sha256.hpp"

namespace velmora {
namespace {

// What platform::sha256OfFile gives: the digest's 32 bytes in lower-case hex.
constexpr std::size_t sha256HexDigits = 64;

Failure refused(std::string_view why) {
    return Failure{"обновление отклонено: " + std::string(why), ErrorKind::invalidInput};
}

}  // namespace

Status ProgramCheck::check(const std::filesystem::path& file) const {
    // Cleared so that a value found below stems from this open or read and not from earlier work.
    // If it is still 0, EIO stands in.
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    std::string head(platform::programHeadSize, '\0');
    if (in) {
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
    }
    // A file shorter than the head sets the stream's eof and fail bits but not bad, so it is no
    // read error and goes on to the checks below.
    if (!in.is_open() || in.bad()) {
        return Failure{std::generic_category().message(errno != 0 ? errno : EIO), ErrorKind::io};
    }
    // Cuts the zero padding off a short read, which also leaves `head` empty for an empty file.
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (head.empty()) {
        return refused("скачанный файл пуст");
    }
    if (!platform::isProgramForThisSystem(head)) {
        return refused("скачанный файл не является программой для этой системы");
    }
    return {};
}

Status Sha256Check::check(const std::filesystem::path& file) const {
    Result<std::string> actual = platform::sha256OfFile(file);
    if (!actual) {
        return actual.failure();
    }
    if (!equalsIgnoringAsciiCase(*actual, expected_)) {
        return Failure{"обновление повреждено: контрольная сумма не совпадает",
                       ErrorKind::invalidInput};
    }
    return {};
}

// Lets a caller turn down a malformed checksum beforehand, since check() could only ever fail
// against it.
bool Sha256Check::canMatch(std::string_view expectedHex) {
    return expectedHex.size() == sha256HexDigits &&
           std::all_of(expectedHex.begin(), expectedHex.end(), isAsciiHexDigit);
}

Status SignatureCheck::check(const std::filesystem::path& file) const {
    const auto key = base64Decode(publicKey_);
    const auto signature = base64Decode(signature_);
    // Text that is not base64 is refused with the same message as a signature that does not
    // verify.
    if (!key || !signature) {
        return refused("подпись файла не подтверждена");
    }
    Result<bool> verified = platform::verifyFileSignature(file, *key, *signature);
    if (!verified) {
        return verified.failure();
    }
    if (!*verified) {
        return refused("подпись файла не подтверждена");
    }
    return {};
}

}  // namespace velmora
