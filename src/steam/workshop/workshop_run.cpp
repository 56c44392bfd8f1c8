#include "steam/workshop/workshop_run.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "core/utf8.hpp"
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

// Whether what is still to download fits on the Workshop folder's volume. The sizes come one by
// one, as Steam starts each item; the free space is read again only when another one came, so
// the check costs a few reads per run however long it polls.
class DiskRoom {
  public:
    DiskRoom(const HelperRequest& request, const WorkshopRunHooks& hooks)
        : request_(request),
          hooks_(hooks),
          checked_(!request.workshop.empty() && hooks.freeSpace),
          remaining_(request.items.size()),
          unfinished_(request.items.size(), false) {}

    void startCycle() {
        std::fill(unfinished_.begin(), unfinished_.end(), false);
        grew_ = false;
    }
    bool wantsSize(std::size_t item) const { return checked_ && !remaining_[item]; }
    void note(std::size_t item, const WorkshopClient::DownloadCounters& counters) {
        // A size above the signed range is a negative number the library wrote: nothing known.
        if (counters.total == 0 || !downloadPercent(counters.downloaded, counters.total)) {
            return;
        }
        remaining_[item] = counters.total - std::min(counters.downloaded, counters.total);
        grew_ = true;
    }
    void unfinished(std::size_t item) { unfinished_[item] = true; }

    // The message when the sizes learnt this cycle no longer fit.
    std::optional<Failure> shortfall() const {
        if (!grew_) {
            return std::nullopt;
        }
        std::uint64_t needed = 0;
        for (std::size_t item = 0; item < remaining_.size(); ++item) {
            if (unfinished_[item] && remaining_[item]) {
                needed += *remaining_[item];
            }
        }
        std::optional<std::uint64_t> free = hooks_.freeSpace(request_.workshop);
        if (!free || needed <= *free) {
            return std::nullopt;
        }
        return Failure{"Для загрузки модов нужно " + shownSize(needed, true) +
                           " свободного места, а на диске с папкой модов Steam («" +
                           pathToUtf8(request_.workshop) + "») свободно " +
                           shownSize(*free, false) +
                           ". Освободите место на этом диске и попробуйте снова",
                       ErrorKind::io};
    }

  private:
    const HelperRequest& request_;
    const WorkshopRunHooks& hooks_;
    const bool checked_;
    // Bytes still to come per item, once its size is known.
    std::vector<std::optional<std::uint64_t>> remaining_;
    std::vector<bool> unfinished_;
    bool grew_ = false;
};

// The poll loop of an opened client; its outcome record.
HelperRecord poll(const WorkshopClient& client, const HelperRequest& request,
                  const WorkshopRunHooks& hooks) {
    const std::vector<HelperRequest::Item>& work = request.items;
    const auto total = static_cast<std::int64_t>(work.size());
    hooks.report(ProgressRecord{0, total, std::nullopt, 0});

    for (std::size_t index = 0; index < work.size(); ++index) {
        const std::uint32_t state = client.itemState(work[index].id);
        if (!isDone(state)) {
            client.subscribe(work[index].id);
            // Only a subscription this run made is the launcher's to undo later.
            if ((state & itemSubscribed) == 0) {
                hooks.report(SubscribedRecord{index});
            }
            client.requestDownload(work[index].id);
        }
    }

    Refusals refusals(work.size());
    DiskRoom room(request, hooks);
    const auto deadline = hooks.now() + modDownloadDeadline;
    for (;;) {
        client.runCallbacks();
        std::int64_t done = 0;
        std::optional<std::size_t> current;
        std::int64_t pct = 0;
        room.startCycle();
        for (std::size_t index = 0; index < work.size(); ++index) {
            const HelperRequest::Item& item = work[index];
            if (isDone(client.itemState(item.id))) {
                ++done;
                refusals.clear(index);
                continue;
            }
            const std::uint32_t state = client.itemState(item.id);
            std::optional<WorkshopClient::DownloadCounters> counters;
            if (!current) {
                counters = client.downloadCounters(item.id);
                if (std::optional<std::int64_t> percent =
                        downloadPercent(counters->downloaded, counters->total)) {
                    pct = *percent;
                }
                // An item without a name leaves the progress unnamed: the next one is read.
                if (item.named) {
                    current = index;
                }
            }
            if (room.wantsSize(index)) {
                room.note(index, counters ? *counters : client.downloadCounters(item.id));
            }
            room.unfinished(index);
            if (isBusy(state)) {
                refusals.clear(index);
            } else if (refusals.note(index, state, client.requestDownload(item.id))) {
                return RefusedRecord{index};
            }
        }
        if (std::optional<Failure> full = room.shortfall()) {
            return FailedRecord{*full};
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

// Opens the library for a run of either kind, reporting each call into it.
Result<WorkshopClient> openForRun(const HelperRequest& request, const WorkshopRunHooks& hooks) {
    declareGameToSteam();
    return WorkshopClient::open(request.library, [&hooks](std::string_view call) {
        hooks.report(CallRecord{std::string(call)});
    });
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

void runUnsubscribe(const HelperRequest& request, const WorkshopRunHooks& hooks) {
    Result<WorkshopClient> client = openForRun(request, hooks);
    if (!client) {
        hooks.report(FailedRecord{client.failure()});
        return;
    }
    for (std::uint64_t id : request.unsubscribe) {
        if (!client->unsubscribe(id)) {
            hooks.report(FailedRecord{
                Failure{"Библиотека Steam не умеет отписываться от модов (нет функции " +
                            std::string(unsubscribeItemName) + ")",
                        ErrorKind::notFound}});
            return;
        }
    }
    // Lets the library hand the requests to Steam before it is shut down.
    client->runCallbacks();
    hooks.report(DoneRecord{});
}

std::optional<std::uint64_t> volumeFreeSpace(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::path existing = folder;
    while (!std::filesystem::exists(existing, error) && existing.has_relative_path()) {
        existing = existing.parent_path();
    }
    std::filesystem::space_info space = std::filesystem::space(existing, error);
    if (error) {
        return std::nullopt;
    }
    return space.available;
}

std::string shownSize(std::uint64_t bytes, bool roundUp) {
    constexpr std::uint64_t megabyte = 1024 * 1024;
    constexpr std::uint64_t gigabyte = 1024 * megabyte;
    if (bytes < gigabyte) {
        const std::uint64_t whole = bytes / megabyte + (roundUp && bytes % megabyte != 0 ? 1 : 0);
        return std::to_string(whole) + " МБ";
    }
    // Tenths of a gigabyte from 1 GB on; the remainder is below 2^30, so ten times it fits.
    std::uint64_t whole = bytes / gigabyte;
    const std::uint64_t rest = (bytes % gigabyte) * 10;
    std::uint64_t tenths = rest / gigabyte + (roundUp && rest % gigabyte != 0 ? 1 : 0);
    if (tenths == 10) {
        ++whole;
        tenths = 0;
    }
    return std::to_string(whole) + "," + std::to_string(tenths) + " ГБ";
}

void runProvisioning(const HelperRequest& request, const WorkshopRunHooks& hooks) {
    // Declared before the outcome is reported, destroyed after: the launcher learns the outcome
    // before the library is shut down and unloaded.
    Result<WorkshopClient> client = openForRun(request, hooks);
    if (!client) {
        hooks.report(FailedRecord{client.failure()});
        return;
    }
    for (AppId app : request.dlc) {
        // A library that cannot tell lets the launch go on: the server then says it itself.
        if (client->dlcInstalled(app) == false) {
            hooks.report(LacksDlcRecord{app});
            return;
        }
    }
    hooks.report(poll(*client, request, hooks));
}

}  // namespace velmora
