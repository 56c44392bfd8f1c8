#include "steam/workshop/workshop_run.hpp"

#include <limits>
#include <string>
#include <vector>

#include "platform/environment_variables.hpp"
#include "steam/game_install.hpp"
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

// The library reads these to know which game it speaks for. They are set in the helper's
// process only: neither the launcher nor the Steam it starts carries them.
void declareGameToSteam() {
    for (const char* name : {"SteamAppId", "SteamGameId"}) {
        if (platform::environmentVariable(name) != dayzAppId) {
            platform::setEnvironmentVariable(name, std::string(dayzAppId));
        }
    }
}

// Counts, per item, the poll cycles in a row in which Steam refused to download an item that
// is neither installed nor on its way.
class Refusals {
  public:
    explicit Refusals(std::size_t items) : cycles_(items, 0) {}

    // Whether the item has now been refused in refusedDownloadCycles cycles in a row.
    bool note(std::size_t item, std::uint32_t state, bool accepted) {
        bool refused = !accepted && (state & itemInstalled) == 0 && !isBusy(state);
        cycles_[item] = refused ? cycles_[item] + 1 : 0;
        return cycles_[item] >= refusedDownloadCycles;
    }
    void clear(std::size_t item) { cycles_[item] = 0; }

  private:
    std::vector<int> cycles_;
};

// The poll loop of an opened client; its outcome record.
HelperRecord poll(const WorkshopClient& client, const HelperRequest& request,
                  const WorkshopRunHooks& hooks) {
    const std::vector<HelperRequest::Item>& work = request.items;
    const auto total = static_cast<std::int64_t>(work.size());
    hooks.report(ProgressRecord{0, total, std::nullopt, 0});

    for (const HelperRequest::Item& item : work) {
        if (!isDone(client.itemState(item.id))) {
            client.subscribe(item.id);
            client.requestDownload(item.id);
        }
    }

    Refusals refusals(work.size());
    const auto deadline = hooks.now() + modDownloadDeadline;
    for (;;) {
        client.runCallbacks();
        std::int64_t done = 0;
        std::optional<std::size_t> current;
        std::int64_t pct = 0;
        for (std::size_t index = 0; index < work.size(); ++index) {
            const HelperRequest::Item& item = work[index];
            if (isDone(client.itemState(item.id))) {
                ++done;
                refusals.clear(index);
                continue;
            }
            const std::uint32_t state = client.itemState(item.id);
            if (!current) {
                WorkshopClient::DownloadCounters counters = client.downloadCounters(item.id);
                if (std::optional<std::int64_t> percent =
                        downloadPercent(counters.downloaded, counters.total)) {
                    pct = *percent;
                }
                // An item without a name leaves the progress unnamed: the next one is read.
                if (item.named) {
                    current = index;
                }
            }
            if (isBusy(state)) {
                refusals.clear(index);
            } else if (refusals.note(index, state, client.requestDownload(item.id))) {
                return RefusedRecord{index};
            }
        }
        hooks.report(ProgressRecord{done, total, current, pct});
        if (done == total) {
            return DoneRecord{};
        }
        if (hooks.now() > deadline) {
            return FailedRecord{Failure{"таймаут загрузки модов", ErrorKind::timeout}};
        }
        hooks.pause(modPollPause);
    }
}

}  // namespace

std::optional<std::int64_t> downloadPercent(std::uint64_t downloaded, std::uint64_t total) {
    constexpr auto signedMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (total == 0 || total > signedMax) {
        return std::nullopt;
    }
    if (downloaded > signedMax) {
        return 0;
    }
    if (downloaded >= total) {
        return 100;
    }
    // downloaded < total <= 2^63 - 1; times 100 would not fit for the largest counts.
    if (downloaded <= signedMax / 100) {
        return static_cast<std::int64_t>(downloaded * 100 / total);
    }
    return static_cast<std::int64_t>(downloaded / (total / 100));
}

void runProvisioning(const HelperRequest& request, const WorkshopRunHooks& hooks) {
    declareGameToSteam();
    // Declared before the outcome is reported, destroyed after: the launcher learns the outcome
    // before the library is shut down and unloaded.
    Result<WorkshopClient> client = WorkshopClient::open(
        request.library,
        [&hooks](std::string_view call) { hooks.report(CallRecord{std::string(call)}); });
    if (!client) {
        hooks.report(FailedRecord{client.failure()});
        return;
    }
    hooks.report(poll(*client, request, hooks));
}

}  // namespace velmora
