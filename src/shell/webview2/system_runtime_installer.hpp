#pragma once

#include <string>

#include "shell/webview2/runtime_check.hpp"

namespace velmora::shell::webview2 {

// The runtime check's effects on a real system: message boxes, the download through the
// launcher's HTTPS client, Authenticode through WinVerifyTrust and a waited-for process.
class SystemRuntimeInstaller : public RuntimeInstaller {
  public:
    explicit SystemRuntimeInstaller(std::string bootstrapperUrl)
        : bootstrapperUrl_(std::move(bootstrapperUrl)) {}

    bool askToInstall(std::string_view text) override;
    void showError(std::string_view text) override;
    Result<std::filesystem::path> bootstrapperPath() override;
    Status download(const std::filesystem::path& target) override;
    Status verify(const std::filesystem::path& file) override;
    Result<unsigned long> runAndWait(const std::filesystem::path& program) override;
    void remove(const std::filesystem::path& file) override;

  private:
    std::string bootstrapperUrl_;
};

}  // namespace velmora::shell::webview2
