#pragma once

#include <filesystem>
#include <string>

#include "core/result.hpp"

namespace velmora {

// Judges a downloaded launcher before it may replace the running one. Checks run in turn on
// the complete file; the first failure refuses the update.
class DownloadCheck {
  public:
    virtual ~DownloadCheck() = default;
    virtual Status check(const std::filesystem::path& file) const = 0;
};

// The file's SHA-256 must equal the expected hex text (either letter case).
class Sha256Check final : public DownloadCheck {
  public:
    explicit Sha256Check(std::string expectedHex) : expected_(std::move(expectedHex)) {}
    Status check(const std::filesystem::path& file) const override;

  private:
    std::string expected_;
};

}  // namespace velmora
