#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "core/mod.hpp"
#include "core/utf8.hpp"
#include "fake_steam_control.hpp"
#include "steam/workshop/helper_records.hpp"
#include "steam/workshop/workshop_run.hpp"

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

// The helper's request for `mods`, as the launcher makes it for the game's library: the mods
// whose id is a Workshop number, in order.
inline HelperRequest requestFor(const FakeGame& game, const std::vector<ModInfo>& mods) {
    HelperRequest request{game.library(), {}, {}};
    for (const ModInfo& info : mods) {
        if (std::optional<mod> item = toMod(info)) {
            request.items.push_back({item->id, !info.Name.empty()});
        }
    }
    return request;
}

// Runs provisioning in this process, as the helper program does, with a clock that moves only
// when the run pauses, so that a run that would wait 30 minutes takes no time and the same
// number of cycles on every machine. Records what the run reports: its progress as the page
// would see it ("DONE/TOTAL NAME PCT%") and its outcome ("done", "failed: TEXT",
// "refused: INDEX", "lacks: APP"); calls into the library are left to the fake's journal.
struct RunRecorder {
    explicit RunRecorder(std::vector<ModInfo> mods) {
        for (const ModInfo& info : mods) {
            if (std::optional<mod> item = toMod(info)) {
                work.push_back(std::move(*item));
            }
        }
        hooks.now = [this] { return clock; };
        hooks.pause = [this](std::chrono::milliseconds pause) {
            pauses.push_back(pause);
            clock += pause;
            if (onPause) {
                onPause();
            }
        };
        hooks.report = [this](const HelperRecord& record) {
            if (const auto* progress = std::get_if<ProgressRecord>(&record)) {
                published.push_back(describe(progressOf(*progress, work)));
            } else if (std::holds_alternative<DoneRecord>(record)) {
                outcome = "done";
            } else if (const auto* failed = std::get_if<FailedRecord>(&record)) {
                outcome = "failed: " + failed->failure.message;
                failure = failed->failure;
            } else if (const auto* refused = std::get_if<RefusedRecord>(&record)) {
                outcome = "refused: " + std::to_string(refused->item);
            } else if (const auto* lacks = std::get_if<LacksDlcRecord>(&record)) {
                outcome = "lacks: " + std::to_string(lacks->app);
            } else if (const auto* newly = std::get_if<SubscribedRecord>(&record)) {
                subscribed.push_back(newly->item);
            }
        };
    }

    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    std::vector<mod> work;
    WorkshopRunHooks hooks;
    std::chrono::steady_clock::time_point clock{};
    std::vector<std::chrono::milliseconds> pauses;
    std::vector<std::string> published;
    std::string outcome;
    // The items of the request the run newly subscribed the account to, by index.
    std::vector<std::size_t> subscribed;
    Failure failure;
    std::function<void()> onPause;
};

}  // namespace velmora
