#include "app/game_services.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "app/config.hpp"
#include "app/workshop_record.hpp"
#include "community/report.hpp"
#include "core/log.hpp"
#include "core/utf8.hpp"
#include "steam/game_install.hpp"
#include "steam/game_process.hpp"
#include "steam/launch.hpp"
#include "steam/memory_map_notice.hpp"
#include "steam/server_mods.hpp"
#include "steam/steam_user.hpp"

namespace velmora {
namespace {

// The launch reports under way. Nobody waits for them in the window, where they end with the
// process if need be; the CLI waits before it exits.
class PendingReports : public std::enable_shared_from_this<PendingReports> {
  public:
    explicit PendingReports(CommunitySettings community) : community_(std::move(community)) {}

    void start() {
        {
            std::lock_guard lock(mutex_);
            ++running_;
        }
        reportLaunch(community_, currentSteamID64, [self = shared_from_this()] {
            std::lock_guard lock(self->mutex_);
            --self->running_;
            self->finished_.notify_all();
        });
    }

    void waitUntilDone() {
        // The report's own limit bounds the exchange; the second more covers reading the
        // account from Steam's files before it.
        std::unique_lock lock(mutex_);
        finished_.wait_for(lock, launchReportTimeLimit + std::chrono::seconds(1),
                           [this] { return running_ == 0; });
    }

  private:
    const CommunitySettings community_;
    std::mutex mutex_;
    std::condition_variable finished_;
    int running_ = 0;
};

// What a successful launch leaves for later: the server, which the page selects at the next
// start (by the page's own key), and the mods, linked now and so the launcher's own to remove
// once no server needs them.
Status remembered(const LaunchRequest& request, Status launched) {
    if (launched) {
        std::ignore = saveLastServer(request.host + ":" + std::to_string(request.port));
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::system_clock::now().time_since_epoch());
        std::ignore = noteWorkshopItems(request.mods, now.count(), false);
    }
    return launched;
}

// How long the page's running check may wait for a change, and how often it looks for a game
// that does not run yet.
constexpr std::chrono::seconds gameWaitLimit{60};
constexpr std::chrono::seconds gameLookEvery{3};

}  // namespace

void addGameServices(AppServices& services, const CommunitySettings& community,
                     EnsureMods ensureMods) {
    auto reports = std::make_shared<PendingReports>(community);
    LaunchSteps steps;
    steps.ensureMods =
        ensureMods ? std::move(ensureMods)
                   : [](const std::vector<ModInfo>&, const std::vector<std::string>&) -> Status {
        return notInThisBuild("LaunchGame");
    };
    steps.startReport = [reports] { reports->start(); };
    services.launchGame = [steps](const std::string& host, std::int64_t port,
                                  const std::string& nick, const List<ModInfo>& mods) {
        // One snapshot of the settings serves the whole launch. A list the page sent as null
        // holds no mods, like an empty one.
        LaunchRequest request{host, port, nick, mods.value_or(std::vector<ModInfo>{})};
        return remembered(request, launchGame(request, loadConfig(), steps));
    };
    services.launchNotice = [] { return launchNotice(); };
    services.launchGameWithRules = [steps](const std::string& host, std::int64_t port,
                                           const std::string& nick, const List<ModInfo>& mods,
                                           const ServerRules& rules) {
        LaunchRequest request =
            requestFromServer({host, port, nick, mods.value_or(std::vector<ModInfo>{})}, rules);
        return remembered(request, launchGame(request, loadConfig(), steps));
    };
    services.detectGame = []() -> Result<std::string> {
        Result<std::filesystem::path> game = findDayZExe(loadConfig());
        if (!game) {
            return game.failure();
        }
        return pathToUtf8(*game);
    };
    services.getSteamUser = [] { return getSteamUser(); };
    // The page asks; the log hears when the game is first seen running and when it has ended.
    auto watch = std::make_shared<GameWatch>();
    auto seenRunning = std::make_shared<std::atomic<bool>>(false);
    auto noted = [seenRunning](bool running) {
        if (seenRunning->exchange(running) != running) {
            logLine(running ? "game: running" : "game: no longer running");
        }
        return running;
    };
    services.isGameRunning = [watch, noted] { return noted(watch->running()); };
    services.waitForGameRunning = [watch, noted](bool wasRunning) {
        return noted(watch->changeFrom(wasRunning, gameWaitLimit, gameLookEvery));
    };
    services.stopGame = [] {
        Status stopped = stopGame();
        if (stopped) {
            logLine("game: stopped at the player's request");
        }
        return stopped;
    };
    services.finishPendingWork = [reports] { reports->waitUntilDone(); };
}

}  // namespace velmora
