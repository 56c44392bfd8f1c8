#include "steam/workshop/ensure_mods.hpp"

#include <cstdint>
#include <utility>
#include <vector>

#include "core/mod.hpp"
#include "core/utf8.hpp"
#include "platform/environment_variables.hpp"
#include "steam/game_install.hpp"
#include "steam/workshop/mod_progress.hpp"
#include "steam/workshop/steam_client_api.hpp"
#include "steam/workshop/workshop_client.hpp"

namespace velmora {
namespace {

using namespace steam_client;

bool isDone(std::uint32_t state) {
    return (state & itemInstalled) != 0 && (state & itemNeedsUpdate) == 0;
}

bool isBusy(std::uint32_t state) {
    return (state & (itemDownloading | itemDownloadPending)) != 0;
}

// The library reads these to know which game it speaks for; the game started afterwards
// inherits them. Written only when they differ, since other threads read the environment.
void declareGameToSteam() {
    for (const char* name : {"SteamAppId", "SteamGameId"}) {
        if (platform::environmentVariable(name) != dayzAppId) {
            platform::setEnvironmentVariable(name, std::string(dayzAppId));
        }
    }
}

std::vector<mod> workList(const std::vector<ModInfo>& mods) {
    std::vector<mod> work;
    for (const ModInfo& info : mods) {
        if (std::optional<mod> item = toMod(info)) {
            work.push_back(std::move(*item));
        }
    }
    return work;
}

class Progress {
  public:
    explicit Progress(const ProvisioningHooks& hooks) : hooks_(hooks) {}

    void publish(bool active, std::int64_t done, std::int64_t total, const std::string& current,
                 std::int64_t pct) const {
        setModProgress(active, done, total, current, pct);
        if (hooks_.published) {
            hooks_.published(ModProgress{active, done, total, current, pct});
        }
    }

  private:
    const ProvisioningHooks& hooks_;
};

// Puts the progress record back to inactive when provisioning ends, however it ends.
class ProgressReset {
  public:
    explicit ProgressReset(const Progress& progress) : progress_(progress) {}
    ProgressReset(const ProgressReset&) = delete;
    ProgressReset& operator=(const ProgressReset&) = delete;
    ~ProgressReset() { progress_.publish(false, 0, 0, {}, 0); }

  private:
    const Progress& progress_;
};

}  // namespace

Status ensureMods(const std::vector<ModInfo>& mods, const ProvisioningHooks& hooks) {
    if (mods.empty()) {
        return {};
    }
    Result<std::string> game = hooks.findGame();
    if (!game) {
        return game.failure();
    }
    Result<std::filesystem::path> library = hooks.findLibrary(pathFromUtf8(*game));
    if (!library) {
        return library.failure();
    }
    declareGameToSteam();

    // Declared in the order they are opened, so they close in the reverse one: the progress
    // record first, then the API and the library.
    Result<WorkshopClient> client = WorkshopClient::open(*library);
    if (!client) {
        return client.failure();
    }
    const std::vector<mod> work = workList(mods);
    const auto total = static_cast<std::int64_t>(work.size());
    const Progress progress(hooks);
    progress.publish(true, 0, total, {}, 0);
    const ProgressReset reset(progress);

    for (const mod& item : work) {
        if (!isDone(client->itemState(item.id))) {
            client->subscribe(item.id);
            client->requestDownload(item.id);
        }
    }

    const auto deadline = hooks.now() + modDownloadDeadline;
    for (;;) {
        client->runCallbacks();
        std::int64_t done = 0;
        std::string current;
        std::uint64_t pct = 0;
        for (const mod& item : work) {
            if (isDone(client->itemState(item.id))) {
                ++done;
                continue;
            }
            const std::uint32_t state = client->itemState(item.id);
            if (current.empty()) {
                WorkshopClient::DownloadCounters counters = client->downloadCounters(item.id);
                if (counters.total > 0) {
                    pct = counters.downloaded * 100 / counters.total;
                }
                current = item.info.Name;
            }
            if (!isBusy(state)) {
                client->requestDownload(item.id);
            }
        }
        progress.publish(true, done, total, current, static_cast<std::int64_t>(pct));
        if (done == total) {
            return {};
        }
        if (hooks.now() > deadline) {
            return Failure{"таймаут загрузки модов", ErrorKind::timeout};
        }
        hooks.pause(modPollPause);
    }
}

}  // namespace velmora
