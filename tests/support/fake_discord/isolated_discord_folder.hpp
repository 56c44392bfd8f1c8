#pragma once

#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "platform/environment_variables.hpp"

namespace velmora::testsupport {

// Points the launcher's search for Discord at a fresh folder of its own for the lifetime of the
// object ($XDG_RUNTIME_DIR, where Linux looks first), so that a test never reaches a real
// Discord nor another test's fake, and puts the old value back afterwards. Windows has the one
// fixed pipe name; its tests run one after the other in a Wine prefix of their own.
class IsolatedDiscordFolder {
  public:
    IsolatedDiscordFolder() : previous_(platform::environmentVariable("XDG_RUNTIME_DIR")) {
        // Short, as a socket's whole path must fit in 108 bytes; random, as test processes run
        // side by side.
        folder_ = std::filesystem::temp_directory_path() /
                  ("vd-" + std::to_string(std::random_device{}()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        platform::setEnvironmentVariable("XDG_RUNTIME_DIR", folder_.string());
    }
    ~IsolatedDiscordFolder() {
        platform::setEnvironmentVariable("XDG_RUNTIME_DIR", previous_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    IsolatedDiscordFolder(const IsolatedDiscordFolder&) = delete;
    IsolatedDiscordFolder& operator=(const IsolatedDiscordFolder&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

  private:
    std::optional<std::string> previous_;
    std::filesystem::path folder_;
};

}  // namespace velmora::testsupport
