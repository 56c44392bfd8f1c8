/*
 * Provisions Workshop mods by sending a request to a helper process and turning the records it
 * writes back into a Status. A call with work to do registers a run, finds the game and its
 * library, builds the request and reads the helper's output on the calling thread until it ends.
 * Two other threads may end the helper early: the watchdog's, when a step overruns, and one that
 * cancels, which finds the helper through the process-wide list of runs. Both just terminate it;
 * the reading loop then sees the output end, and the reason is worked out afterwards.
 */
#include "steam/workshop/ensure_mods.hpp"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "core/mod.hpp"
#include "core/utf8.hpp"
#include "platform/child_process.hpp"
#include "steam/game_install.hpp"
#include "steam/workshop/call_watchdog.hpp"
#include "steam/workshop/helper_records.hpp"
#include "steam/workshop/mod_progress.hpp"

namespace velmora {
namespace {

// Bounds how long a cancel holds its caller; a run that takes longer still ends by itself, after
// the cancel has returned.
constexpr std::chrono::seconds cancelWait{5};

// Joins several lambdas into one visitor for std::visit. Overload resolution prefers a lambda that
// names the record's type, so a generic one receives just the types that have no handler of their
// own.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

// The provisioning runs of this process, so that a cancel reaches each one and its helper.
class Runs {
  public:
    static Runs& instance() {
        static Runs runs;
        return runs;
    }

    // Ids count up from 1 and are not reused, so a waiting cancel cannot mistake a newer run for
    // one it has marked.
    std::uint64_t add() {
        std::lock_guard guard(lock_);
        runs_[++lastId_] = Run{};
        return lastId_;
    }
    void remove(std::uint64_t id) {
        {
            std::lock_guard guard(lock_);
            runs_.erase(id);
        }
        ended_.notify_all();
    }
    // The lookup would insert an entry for an unknown id, so this and attach are for ids between
    // add and remove, which RunEntry's lifetime guarantees.
    bool cancelled(std::uint64_t id) {
        std::lock_guard guard(lock_);
        return runs_[id].cancelled;
    }
    // From now until detach, a cancel ends `helper`; one that came before ends it at once.
    void attach(std::uint64_t id, platform::ChildProcess* helper) {
        std::lock_guard guard(lock_);
        Run& run = runs_[id];
        run.helper = helper;
        // Covers a cancel that falls between the run's check of cancelled() and this call, when
        // the helper was being started and there was no pointer to end it by.
        if (run.cancelled && helper != nullptr) {
            helper->terminate();
        }
    }
    // Terminates under the lock, so a run cannot detach and destroy its helper while the pointer
    // is in use. The wait then gives the lock up, without which the runs could neither detach nor
    // remove themselves.
    void cancelAll() {
        std::unique_lock guard(lock_);
        std::vector<std::uint64_t> cancelled;
        for (auto& [id, run] : runs_) {
            run.cancelled = true;
            if (run.helper != nullptr) {
                run.helper->terminate();
            }
            cancelled.push_back(id);
        }
        // A run ends promptly once its helper has: it only collects the helper and resets the
        // progress record.
        ended_.wait_for(guard, cancelWait, [&] {
            // Looks at the marked ids alone: with runs 1 and 2 marked, a run 3 that starts during
            // the wait does not hold the caller.
            for (std::uint64_t id : cancelled) {
                if (runs_.contains(id)) {
                    return false;
                }
            }
            return true;
        });
    }

  private:
    struct Run {
        bool cancelled = false;
        platform::ChildProcess* helper = nullptr;
    };
    std::mutex lock_;
    std::condition_variable ended_;
    std::map<std::uint64_t, Run> runs_;
    std::uint64_t lastId_ = 0;
};

// One provisioning run, known to a cancel for as long as it lives.
class RunEntry {
  public:
    RunEntry() : id_(Runs::instance().add()) {}
    ~RunEntry() { Runs::instance().remove(id_); }
    RunEntry(const RunEntry&) = delete;
    RunEntry& operator=(const RunEntry&) = delete;

    bool cancelled() const { return Runs::instance().cancelled(id_); }
    void attach(platform::ChildProcess* helper) const { Runs::instance().attach(id_, helper); }

  private:
    std::uint64_t id_;
};

// Lets a cancel reach the helper while it lives.
class AttachedHelper {
  public:
    AttachedHelper(const RunEntry& run, platform::ChildProcess& helper) : run_(run) {
        run_.attach(&helper);
    }
    // Takes the lock of Runs, so it waits out a cancel that is just terminating the helper. The
    // object must therefore be declared after the helper, to be destroyed before it.
    ~AttachedHelper() { run_.attach(nullptr); }
    AttachedHelper(const AttachedHelper&) = delete;
    AttachedHelper& operator=(const AttachedHelper&) = delete;

  private:
    const RunEntry& run_;
};

// The progress record as the page sees it, with the reset every way out of an activated run
// needs.
class PublishedProgress {
  public:
    PublishedProgress(const ProvisioningHooks& hooks, const std::vector<mod>& work)
        : hooks_(hooks), work_(work) {}
    ~PublishedProgress() { reset(); }
    PublishedProgress(const PublishedProgress&) = delete;
    PublishedProgress& operator=(const PublishedProgress&) = delete;

    void publish(const ProgressRecord& record) {
        active_ = true;
        set(progressOf(record, work_));
    }
    // May be called repeatedly: the exchange lets the inactive record out once after a publish,
    // and not at all when nothing was published.
    void reset() {
        if (std::exchange(active_, false)) {
            set(ModProgress{});
        }
    }

  private:
    void set(const ModProgress& progress) const {
        setModProgress(progress.Active, progress.Done, progress.Total, progress.Current,
                       progress.Pct);
        if (hooks_.published) {
            hooks_.published(progress);
        }
    }

    const ProvisioningHooks& hooks_;
    const std::vector<mod>& work_;
    bool active_ = false;
};

// Drops the mods toMod gives nothing for and keeps the order of the rest. The helper's records
// name a mod by its index in this list, not in the server's.
std::vector<mod> workList(const std::vector<ModInfo>& mods) {
    std::vector<mod> work;
    for (const ModInfo& info : mods) {
        if (std::optional<mod> item = toMod(info)) {
            work.push_back(std::move(*item));
        }
    }
    return work;
}

// The DLC the launcher can ask the library about, by the name the server gives them.
struct KnownDlc {
    std::string_view name;
    std::uint32_t app;
};
constexpr std::array<KnownDlc, 2> knownDlc{{{"Livonia", 1151700}, {"Frostline", 2968040}}};

HelperRequest requestFor(const std::filesystem::path& library, const std::vector<mod>& work,
                         const std::vector<std::string>& dlc,
                         const std::filesystem::path& workshop) {
    HelperRequest request{library, {}, {}, workshop, {}};
    for (const mod& item : work) {
        request.items.push_back({item.id, !item.info.Name.empty()});
    }
    // Other DLC have no app id known here: the server itself turns the player away.
    for (const KnownDlc& known : knownDlc) {
        // Walks the known DLC rather than the server's list, so a name given twice adds its app id
        // once. A list of Frostline and an unknown name yields just 2968040.
        if (std::find(dlc.begin(), dlc.end(), known.name) != dlc.end()) {
            request.dlc.push_back(known.app);
        }
    }
    return request;
}

// Names the DLC and links its store page when the app id is in the table; an id outside it gets a
// message without a name.
Failure lacksDlc(std::uint32_t app) {
    for (const KnownDlc& known : knownDlc) {
        if (known.app == app) {
            const std::string id = std::to_string(app);
            return Failure{"Сервер требует DLC «" + std::string(known.name) +
                               "», а в вашем аккаунте Steam его нет. Купите его в магазине "
                               "Steam (https://store.steampowered.com/app/" +
                               id + ") и попробуйте снова",
                           ErrorKind::notFound};
        }
    }
    return Failure{"Сервер требует DLC, которого нет в вашем аккаунте Steam", ErrorKind::notFound};
}

const char* const tryAgain = "Перезапустите Steam и попробуйте снова";

Failure cancelledRun() {
    return Failure{"Загрузка модов отменена", ErrorKind::cancelled};
}

// Keeps the kind of the original failure, so a caller that tells failures apart by kind still can.
Failure helperNotStarted(const std::filesystem::path& helper, const Failure& why) {
    return Failure{"Не удалось запустить помощник загрузки модов " + pathToUtf8(helper) + ": " +
                       why.message + ". Переустановите лаунчер",
                   why.kind};
}

Failure foreignHelper(const std::filesystem::path& helper) {
    return Failure{"Помощник загрузки модов " + pathToUtf8(helper) +
                       " не подходит к этой версии лаунчера. Переустановите лаунчер",
                   ErrorKind::protocol};
}

Failure libraryStopped(const platform::ChildExit& exit) {
    return Failure{"Библиотека Steam остановилась (" + platform::describeChildExit(exit) +
                       "), моды не загружены. " + tryAgain,
                   ErrorKind::other};
}

Failure nothingHeard(const CallWatchdog::Expiry& expiry) {
    // Rounded up, so that a limit of 1500 ms reads as 2 s and one of 200 ms as 1 s rather than 0.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(expiry.limit).count();
    const std::string within = " за " + std::to_string(seconds) + " с";
    // An empty name marks the two waits that belong to no library call: for the greeting and for
    // the helper's exit.
    if (expiry.what.empty()) {
        return Failure{"Помощник загрузки модов не ответил" + within +
                           " и остановлен, моды не загружены. Попробуйте снова",
                       ErrorKind::timeout};
    }
    const std::string call = expiry.what == "load"     ? "загрузка библиотеки"
                             : expiry.what == "unload" ? "выгрузка библиотеки"
                                                       : "вызов " + expiry.what;
    return Failure{"Библиотека Steam не ответила" + within + " (" + call +
                       ") и остановлена, моды не загружены. " + tryAgain,
                   ErrorKind::timeout};
}

Failure refusedMod(const mod& item) {
    const std::string id = std::to_string(item.id);
    const std::string named = item.info.Name.empty() ? id : "«" + item.info.Name + "» (" + id + ")";
    return Failure{"Steam не загружает мод " + named +
                       ": его нет в Steam Workshop — возможно, мод удалён или скрыт. "
                       "Сообщите администрации сервера",
                   ErrorKind::notFound};
}

// Turns the first outcome the helper reported into the result of the run. A record that is none of
// the three failures counts as success.
Status outcomeOf(const HelperRecord& outcome, const std::vector<mod>& work) {
    if (const auto* failed = std::get_if<FailedRecord>(&outcome)) {
        return failed->failure;
    }
    if (const auto* refused = std::get_if<RefusedRecord>(&outcome)) {
        // The index comes from another process, so it is checked before use; one out of range
        // gives a message that names no mod.
        if (refused->item < work.size()) {
            return refusedMod(work[refused->item]);
        }
        return Failure{"Steam не загружает один из модов сервера. Сообщите администрации сервера",
                       ErrorKind::notFound};
    }
    if (const auto* lacks = std::get_if<LacksDlcRecord>(&outcome)) {
        return lacksDlc(lacks->app);
    }
    return {};
}

// Starts the helper, hands it the work, turns what it reports into the progress record and
// times each of its calls into the library, until it has ended.
Status provisionThroughHelper(const RunEntry& run, const ProvisioningHooks& hooks,
                              const HelperRequest& request, const std::vector<mod>& work) {
    // A cancel that came while the game and the library were being looked up is caught here,
    // before a process is started.
    if (run.cancelled()) {
        return cancelledRun();
    }
    Result<platform::ChildProcess> helper = platform::ChildProcess::start(hooks.helper);
    if (!helper) {
        return helperNotStarted(hooks.helper, helper.failure());
    }
    const AttachedHelper attached(run, *helper);
    // Destroyed before the helper, whose end it may call for.
    Result<std::unique_ptr<CallWatchdog>> started =
        CallWatchdog::start([&helper] { helper->terminate(); });
    if (!started) {
        return started.failure();
    }
    CallWatchdog& watchdog = **started;
    PublishedProgress progress(hooks, work);

    // Armed before the request is sent, so the limit covers the sending as well as the wait for
    // the greeting.
    watchdog.arm("", libraryCallLimit);
    // A helper that has ended already is seen when its output ends.
    (void)helper->sendInput(formatRequest(request));

    HelperRecordReader reader;
    std::optional<HelperRecord> outcome;
    bool greeted = false;
    bool foreign = false;
    // True while the watchdog is armed, which includes the wait for the greeting. It decides after
    // the loop whether the helper's exit needs a limit of its own.
    bool inCall = true;
    std::string chunk;
    while (!foreign && helper->readOutput(chunk)) {
        for (HelperRecord& record : reader.feed(chunk)) {
            // The first record must be a greeting with this launcher's exchange version. Anything
            // else ends the helper before its other records are acted on, since their meaning
            // could differ between versions.
            if (!greeted) {
                const auto* hello = std::get_if<HelloRecord>(&record);
                greeted = hello != nullptr && hello->version == helperExchangeVersion;
                foreign = !greeted;
                if (foreign) {
                    helper->terminate();
                    break;
                }
                watchdog.disarm();
                inCall = false;
                continue;
            }
            std::visit(Overloaded{
                           [&](const CallRecord& call) {
                               // Each call starts a fresh limit, so a long download made of many
                               // short calls does not run out of time.
                               watchdog.arm(call.function, hooks.callLimit);
                               inCall = true;
                           },
                           [&](const ProgressRecord& cycle) {
                               watchdog.disarm();
                               inCall = false;
                               // Progress that arrives after the outcome is ignored; publishing it
                               // would make the record active again after its reset.
                               if (!outcome) {
                                   progress.publish(cycle);
                               }
                           },
                           [](const HelloRecord&) {},
                           [&](const SubscribedRecord& subscribed) {
                               if (hooks.subscribed && subscribed.item < work.size()) {
                                   hooks.subscribed(work[subscribed.item].id);
                               }
                           },
                           [&](const auto& end) {
                               // Takes the records that end a run. The first one stands, and later
                               // ones do not replace it.
                               watchdog.disarm();
                               inCall = false;
                               if (!outcome) {
                                   outcome = end;
                                   // Before the helper shuts Steam down, as an in-process run
                                   // would.
                                   progress.reset();
                               }
                           },
                       },
                       record);
        }
        chunk.clear();
    }
    // When the output ended in the middle of a call, the limit already running is kept: 50 s into
    // a limit of 60 s, the helper has 10 s left to exit, not another 60.
    if (!inCall) {
        watchdog.arm("", libraryCallLimit);
    }
    const platform::ChildExit exit = helper->wait();
    // Read after the wait, because the watchdog may still fire while the helper is exiting.
    const std::optional<CallWatchdog::Expiry> expiry = watchdog.expired();
    progress.reset();

    // Checked first, because a cancel terminates the helper and its exit would otherwise pass for
    // a stopped library. It also wins over an outcome reported before the cancel.
    if (run.cancelled()) {
        return cancelledRun();
    }
    if (foreign) {
        return foreignHelper(hooks.helper);
    }
    if (outcome) {
        // The helper reported before it let the library go; what went wrong after that does
        // not undo the mods.
        return outcomeOf(*outcome, work);
    }
    // Comes before the exit status, which after an expiry would tell of the termination and not of
    // the call that hung.
    if (expiry) {
        return nothingHeard(*expiry);
    }
    return libraryStopped(exit);
}

// The game the hooks find and its Steam client library.
struct GameLibrary {
    std::filesystem::path game;
    std::filesystem::path library;
};

// Finds the game first, as the library is looked up from its path; the first failure is passed on
// as it is.
Result<GameLibrary> gameLibrary(const ProvisioningHooks& hooks) {
    Result<std::string> game = hooks.findGame();
    if (!game) {
        return game.failure();
    }
    Result<std::filesystem::path> library = hooks.findLibrary(pathFromUtf8(*game));
    if (!library) {
        return library.failure();
    }
    return GameLibrary{pathFromUtf8(*game), *library};
}

}  // namespace

Status ensureMods(const std::vector<ModInfo>& mods, const ProvisioningHooks& hooks) {
    return ensureMods(mods, {}, hooks);
}

Status ensureMods(const std::vector<ModInfo>& mods, const std::vector<std::string>& dlc,
                  const ProvisioningHooks& hooks) {
    // Returns before the game is looked for, so a server without mods succeeds even where no game
    // is found, and its DLC are not checked.
    if (mods.empty()) {
        return {};
    }
    // Registered before the lookup, so that a cancel during it is remembered until the check ahead
    // of the helper's start.
    const RunEntry run;
    Result<GameLibrary> found = gameLibrary(hooks);
    if (!found) {
        return found.failure();
    }
    // The request is built from the same list that later resolves the helper's indices, so the two
    // must not diverge. The list may be empty when toMod turns every mod down; the helper is
    // started all the same.
    const std::vector<mod> work = workList(mods);
    return provisionThroughHelper(
        run, hooks, requestFor(found->library, work, dlc, workshopDir(found->game)), work);
}

Status unsubscribeItems(const std::vector<std::uint64_t>& ids, const ProvisioningHooks& hooks) {
    if (ids.empty()) {
        return {};
    }
    const RunEntry run;
    Result<GameLibrary> found = gameLibrary(hooks);
    if (!found) {
        return found.failure();
    }
    // Fills in just the library and the ids to unsubscribe. The work list is empty, so an index
    // the helper reports resolves to no mod and the subscribed hook is not called.
    return provisionThroughHelper(run, hooks, HelperRequest{found->library, {}, {}, {}, ids}, {});
}

void cancelProvisioning() {
    Runs::instance().cancelAll();
}

// Carries the extension over, so launcher.exe gives velmora-workshop.exe in the same folder and a
// program without an extension gives plain velmora-workshop.
std::filesystem::path workshopHelperBeside(const std::filesystem::path& program) {
    return program.parent_path() / ("velmora-workshop" + program.extension().string());
}

}  // namespace velmora
