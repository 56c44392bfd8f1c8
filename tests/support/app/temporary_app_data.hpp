#pragma once

#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "platform/environment_variables.hpp"

namespace velmora::testsupport {

// Points AppData at a fresh folder for the lifetime of the object, so the settings file of a
// test never touches the user's own, and puts the old value back afterwards.
class TemporaryAppData {
  public:
    TemporaryAppData() : previous_(platform::environmentVariable("AppData")) {
        // Test processes may run side by side, so the name is random rather than counted.
        folder_ = std::filesystem::temp_directory_path() /
                  ("velmora-app-test-" + std::to_string(std::random_device{}()) + "-" +
                   std::to_string(std::random_device{}()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        platform::setEnvironmentVariable("AppData", folder_.string());
    }
    ~TemporaryAppData() {
        platform::setEnvironmentVariable("AppData", previous_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TemporaryAppData(const TemporaryAppData&) = delete;
    TemporaryAppData& operator=(const TemporaryAppData&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path configFile() const { return folder_ / "VelmoraLauncher" / "config.json"; }

  private:
    std::optional<std::string> previous_;
    std::filesystem::path folder_;
};

}  // namespace velmora::testsupport
