#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace velmora {

// Judges a downloaded launcher before it may replace the running one. Checks run in turn on
// the complete file; the first failure refuses the update.
class DownloadCheck {
  public:
    virtual ~DownloadCheck() = default;
    virtual Status check(const std::filesystem::path& file) const = 0;
};

// The file is a program this system can start: not empty, not a web page, not a program for
// another system. A launcher replaced by anything else would leave the player without one.
class ProgramCheck final : public DownloadCheck {
  public:
    Status check(const std::filesystem::path& file) const override;
};

// The file's SHA-256 must equal the expected hex text (either letter case).
class Sha256Check final : public DownloadCheck {
  public:
    explicit Sha256Check(std::string expectedHex) : expected_(std::move(expectedHex)) {}
    Status check(const std::filesystem::path& file) const override;

    // Whether any file can pass a check that expects `expectedHex`: 64 hex digits.
    static bool canMatch(std::string_view expectedHex);

  private:
    std::string expected_;
};

// The file must carry the community's signature: `signatureBase64` must verify with
// `publicKeyBase64` (see platform/file_signature.hpp for the scheme).
class SignatureCheck final : public DownloadCheck {
  public:
    SignatureCheck(std::string publicKeyBase64, std::string signatureBase64)
        : publicKey_(std::move(publicKeyBase64)), signature_(std::move(signatureBase64)) {}
    Status check(const std::filesystem::path& file) const override;

  private:
    std::string publicKey_;
    std::string signature_;
};

}  // namespace velmora
