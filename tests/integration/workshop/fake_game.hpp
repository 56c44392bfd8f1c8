#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "core/utf8.hpp"
#include "fake_steam_control.hpp"
#include "steam/workshop/client_library.hpp"
#include "steam/workshop/ensure_mods.hpp"

namespace velmora {

// A game folder of its own under the temporary folder, laid out as in a Steam library, with a
// build of the fake Steam client library beside the game.
class FakeGame {
  public:
    explicit FakeGame(fake_steam_client::Variant variant = fake_steam_client::Variant::full) {
        // Test processes run side by side, so the name is random rather than counted.
        root_ = std::filesystem::temp_directory_path() /
                ("velmora-workshop-" + std::to_string(std::random_device{}()) + "-" +
                 std::to_string(std::random_device{}()));
        executable_ = root_ / "steamapps" / "common" / "DayZ" / "DayZ_x64.exe";
        std::filesystem::create_directories(folder());
        std::ofstream(executable_, std::ios::binary) << "MZ";
        library_ = fake_steam_client::install(variant, folder());
    }
    ~FakeGame() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    FakeGame(const FakeGame&) = delete;
    FakeGame& operator=(const FakeGame&) = delete;

    std::filesystem::path folder() const { return executable_.parent_path(); }
    const std::filesystem::path& executable() const { return executable_; }
    const std::filesystem::path& library() const { return library_; }

    void write(const fake_steam_client::Script& script) const {
        fake_steam_client::writeScript(folder(), script);
    }
    std::vector<std::string> journal() const { return fake_steam_client::readJournal(folder()); }

  private:
    std::filesystem::path root_;
    std::filesystem::path executable_;
    std::filesystem::path library_;
};

// "inactive", or "DONE/TOTAL CURRENT PCT%" for an active record.
inline std::string describe(const ModProgress& progress) {
    if (!progress.Active) {
        bool empty = progress.Done == 0 && progress.Total == 0 && progress.Current.empty() &&
                     progress.Pct == 0;
        return empty ? "inactive" : "inactive with values";
    }
    return std::to_string(progress.Done) + "/" + std::to_string(progress.Total) + " " +
           progress.Current + " " + std::to_string(progress.Pct) + "%";
}

// Hooks for the game above, with a clock that moves only when provisioning pauses, so a run
// that would wait 30 minutes takes no time and the same number of cycles on every machine.
struct ProvisioningRecorder {
    explicit ProvisioningRecorder(const FakeGame& game) {
        hooks.findGame = [&game]() -> Result<std::string> { return pathToUtf8(game.executable()); };
        hooks.findLibrary = [](const std::filesystem::path& executable) {
            return steamClientLibrary({executable, {}, false});
        };
        hooks.now = [this] { return clock; };
        hooks.pause = [this](std::chrono::milliseconds pause) {
            pauses.push_back(pause);
            clock += pause;
            if (onPause) {
                onPause();
            }
        };
        hooks.published = [this](const ModProgress& progress) {
            published.push_back(describe(progress));
        };
    }

    ProvisioningRecorder(const ProvisioningRecorder&) = delete;
    ProvisioningRecorder& operator=(const ProvisioningRecorder&) = delete;

    ProvisioningHooks hooks;
    std::chrono::steady_clock::time_point clock{};
    std::vector<std::chrono::milliseconds> pauses;
    std::vector<std::string> published;
    std::function<void()> onPause;
};

}  // namespace velmora
