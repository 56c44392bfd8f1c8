// A stand-in for the Steam client library: the exports provisioning calls, answering from the
// script a test wrote beside it and writing every call to a journal beside it. Variants leave
// exports out (FAKE_STEAM_NO_INIT, FAKE_STEAM_LEGACY, FAKE_STEAM_NO_DOWNLOAD_ITEM; the legacy one
// has no Apps interface either).

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>

#include "fake_platform.hpp"
#include "fake_steam_script.hpp"
#include "steam/workshop/steam_client_api.hpp"

using namespace velmora::steam_client;
using namespace velmora::fake_steam_client;

namespace {

// The state behind all the exports. SteamAPI_Init loads the script, SteamAPI_RunCallbacks moves
// time on by one phase, and the item calls answer from the phase reached. Its one global object is
// created when the library loads and destroyed when it unloads, which is how "unload" gets into
// the journal. The journal is opened for appending, so loading the library again adds to the same
// file.
struct FakeSteam {
    FakeSteam() : journal(ownFolder() / journalFileName, std::ios::app | std::ios::binary) {}
    ~FakeSteam() { write("unload"); }

    // Flushed line by line, so the test reads every call even while the library stays loaded.
    void write(const std::string& line) { journal << line << "\n" << std::flush; }

    // Called by SteamAPI_Init: every run starts from the script as the test wrote it.
    void start() {
        std::ifstream file(ownFolder() / scriptFileName, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        script = parseScript(text.str());
        // Items, phase and read counts all start over, so a second SteamAPI_Init in the same
        // process doesn't continue where the first run ended. The shutdown hook is kept.
        items.clear();
        for (const auto& [id, phases] : script.items) {
            items[id] = parsePhases(phases);
        }
        phase = 0;
        reads.clear();
    }

    Phase current(std::uint64_t id) const {
        auto found = items.find(id);
        // An item the script doesn't mention has state 0 and no bytes. Catching an empty list here
        // also keeps size() - 1 below from wrapping around.
        if (found == items.end() || found->second.empty()) {
            return Phase{{0}, 0, 0};
        }
        const std::vector<Phase>& phases = found->second;
        // The last phase lasts for good: with two phases, a counter of 5 gives min(5, 1) = 1, the
        // second one. Items with fewer phases thus stay at their end while others go on.
        return phases[std::min(phase, phases.size() - 1)];
    }

    // The next phase, unless a hold file keeps the items where they are.
    void advance() {
        // The hold file contains the highest phase allowed and is read afresh each time, so a test
        // can change or remove it during a run. With 2 in it, the counter goes 0, 1, 2 and then
        // stays; with no file or no readable number it goes on freely.
        std::ifstream hold(ownFolder() / holdFileName, std::ios::binary);
        std::size_t last = 0;
        if (!(hold >> last) || phase < last) {
            ++phase;
        }
        // Happens even while held, so each round of callbacks begins again at the phase's first
        // state.
        reads.clear();
    }

    // Each read within a phase takes the next state in its list, and the last one repeats: a list
    // of 4, 5 answers 4, 5, 5. This lets a script change an item's state between two reads with no
    // callbacks in between.
    std::uint32_t readState(std::uint64_t id) {
        Phase now = current(id);
        std::size_t read = reads[id]++;
        return now.states.empty() ? 0 : now.states[std::min(read, now.states.size() - 1)];
    }

    std::string item(std::string_view call, ISteamUGC* self, std::uint64_t id) const {
        std::string line = std::string(call) + " " + std::to_string(id);
        // A call made with a pointer other than the one accessor() handed out is still answered,
        // but its journal line says so, and a test can look for that.
        return self == handle() ? line : line + " wrong-interface";
    }

    // Does what the script's fault says when `call` is the one it names; the journal shows it.
    void misbehaveAt(std::string_view call) {
        if (script.fault.call != call || script.fault.call.empty()) {
            return;
        }
        // Written before acting, since most actions don't return. An action not listed below is
        // journaled and the call then goes on as usual.
        write(std::string(call) + " " + script.fault.action);
        if (script.fault.action == "exit") {
            // std::exit still runs static destructors, among them the one that journals "unload";
            // abort and crash skip them.
            std::exit(7);
        } else if (script.fault.action == "abort") {
            std::abort();
        } else if (script.fault.action == "crash") {
            crash();
        } else if (script.fault.action == "hang") {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::hours(1));
            }
        }
    }

    static ISteamUGC* handle() {
        // The address of a static byte serves as a unique non-null handle. It is only compared,
        // never read through.
        static char ugc = 0;
        return reinterpret_cast<ISteamUGC*>(&ugc);
    }

    std::ofstream journal;
    Script script;
    std::map<std::uint64_t, std::vector<Phase>> items;
    // One counter for all items, while reads counts separately for each item and only within the
    // current phase.
    std::size_t phase = 0;
    std::map<std::uint64_t, std::size_t> reads;
    void (*shutdownHook)() = nullptr;
};

FakeSteam fake;

// Marked maybe_unused because the variant without SteamAPI_Init compiles out its only caller;
// appsHandle is marked for the same reason in the legacy variant.
[[maybe_unused]] std::string environment(const char* name) {
    return std::string(name) + "=" + environmentValue(name);
}

[[maybe_unused]] ISteamApps* appsHandle() {
    static char apps = 0;
    return reinterpret_cast<ISteamApps*>(&apps);
}

// The script names the one accessor that yields the interface; every other version is exported but
// returns null. Since each attempt is journaled first, a test can see which versions were tried
// and in what order.
ISteamUGC* accessor(std::string_view name) {
    fake.write(std::string(name));
    return name == fake.script.handleFrom ? FakeSteam::handle() : nullptr;
}

}  // namespace

extern "C" {

// Lets a test that holds the library itself look at the launcher's state while it shuts down.
FAKE_EXPORT void FakeSteam_OnShutdown(void (*hook)()) {
    fake.shutdownHook = hook;
}

#ifndef FAKE_STEAM_NO_INIT
FAKE_EXPORT bool SteamAPI_Init() {
    // Must come first: the fault, the result and the item phases all come from the script this
    // loads. The journal line also records the two variables as the library sees them at this
    // moment.
    fake.start();
    fake.write("SteamAPI_Init " + environment("SteamAppId") + " " + environment("SteamGameId"));
    fake.misbehaveAt("SteamAPI_Init");
    return fake.script.initResult;
}
// Checks the export against the function type in steam_client_api.hpp, so that a signature that
// differs stops the build. The other assertions do the same for their exports.
static_assert(std::is_same_v<decltype(SteamAPI_Init), InitFunction>);
#endif

#ifndef FAKE_STEAM_LEGACY
FAKE_EXPORT void SteamAPI_Shutdown() {
    fake.write("SteamAPI_Shutdown");
    fake.misbehaveAt("SteamAPI_Shutdown");
    // Runs last, so a fault that ends or hangs the process here keeps the hook from being called.
    if (fake.shutdownHook != nullptr) {
        fake.shutdownHook();
    }
}

FAKE_EXPORT void SteamAPI_RunCallbacks() {
    fake.write("SteamAPI_RunCallbacks");
    fake.misbehaveAt("SteamAPI_RunCallbacks");
    // The only place where the phase moves on. A caller that never runs callbacks sees the same
    // phase forever, and a fault that ends the process leaves it unchanged.
    fake.advance();
}

FAKE_EXPORT ISteamUGC* SteamAPI_SteamUGC_v021() {
    return accessor("SteamAPI_SteamUGC_v021");
}
FAKE_EXPORT ISteamUGC* SteamAPI_SteamUGC_v020() {
    return accessor("SteamAPI_SteamUGC_v020");
}
FAKE_EXPORT ISteamUGC* SteamAPI_SteamUGC_v019() {
    return accessor("SteamAPI_SteamUGC_v019");
}
FAKE_EXPORT ISteamUGC* SteamAPI_SteamUGC_v018() {
    return accessor("SteamAPI_SteamUGC_v018");
}
FAKE_EXPORT ISteamUGC* SteamAPI_SteamUGC_v017() {
    return accessor("SteamAPI_SteamUGC_v017");
}
FAKE_EXPORT ISteamUGC* SteamAPI_SteamUGC_v016() {
    return accessor("SteamAPI_SteamUGC_v016");
}
FAKE_EXPORT ISteamUGC* SteamAPI_SteamUGC_v015() {
    return accessor("SteamAPI_SteamUGC_v015");
}
static_assert(std::is_same_v<decltype(SteamAPI_Shutdown), ShutdownFunction>);
static_assert(std::is_same_v<decltype(SteamAPI_RunCallbacks), RunCallbacksFunction>);
static_assert(std::is_same_v<decltype(SteamAPI_SteamUGC_v021), AccessorFunction>);

FAKE_EXPORT ISteamApps* SteamAPI_SteamApps_v008() {
    fake.write("SteamAPI_SteamApps_v008");
    return appsHandle();
}

FAKE_EXPORT bool SteamAPI_ISteamApps_BIsDlcInstalled(ISteamApps* self, AppId app) {
    // Answers true only for the handle from SteamAPI_SteamApps_v008 and an app the script lists; a
    // wrong handle is journaled as 0, like a missing DLC.
    const bool installed = self == appsHandle() && fake.script.dlc.contains(app);
    fake.write("BIsDlcInstalled " + std::to_string(app) + " -> " + (installed ? "1" : "0"));
    return installed;
}
static_assert(std::is_same_v<decltype(SteamAPI_SteamApps_v008), AppsAccessorFunction>);
static_assert(
    std::is_same_v<decltype(SteamAPI_ISteamApps_BIsDlcInstalled), IsDlcInstalledFunction>);
#endif

// Outside the legacy guard, so this is the one UGC accessor that the legacy variant still exports.
FAKE_EXPORT ISteamUGC* SteamAPI_SteamUGC_v014() {
    return accessor("SteamAPI_SteamUGC_v014");
}

FAKE_EXPORT std::uint32_t SteamAPI_ISteamUGC_GetItemState(ISteamUGC* self, PublishedFileId id) {
    // Read before writing because the answer is part of the line, as in "GetItemState 2000000000
    // -> 4". Each call uses up one state of the phase.
    std::uint32_t state = fake.readState(id);
    fake.write(fake.item("GetItemState", self, id) + " -> " + std::to_string(state));
    fake.misbehaveAt("SteamAPI_ISteamUGC_GetItemState");
    return state;
}

FAKE_EXPORT SteamAPICall SteamAPI_ISteamUGC_SubscribeItem(ISteamUGC* self, PublishedFileId id) {
    fake.write(fake.item("SubscribeItem", self, id));
    fake.misbehaveAt("SteamAPI_ISteamUGC_SubscribeItem");
    // A non-zero call handle. Subscribing changes nothing in the items: their states follow the
    // script alone, so a test must script the effect it expects. Unsubscribing works the same way.
    return 1;
}

FAKE_EXPORT SteamAPICall SteamAPI_ISteamUGC_UnsubscribeItem(ISteamUGC* self, PublishedFileId id) {
    fake.write(fake.item("UnsubscribeItem", self, id));
    fake.misbehaveAt("SteamAPI_ISteamUGC_UnsubscribeItem");
    return 1;
}
static_assert(
    std::is_same_v<decltype(SteamAPI_ISteamUGC_UnsubscribeItem), UnsubscribeItemFunction>);

#ifndef FAKE_STEAM_NO_DOWNLOAD_ITEM
FAKE_EXPORT bool SteamAPI_ISteamUGC_DownloadItem(ISteamUGC* self, PublishedFileId id,
                                                 bool highPriority) {
    // Refusal depends only on the script's list and shows in the journal, for example
    // "DownloadItem 2000000000 high refused". An accepted download doesn't start anything either;
    // progress comes from the phases.
    const bool refused = fake.script.refused.contains(id);
    fake.write(fake.item("DownloadItem", self, id) + (highPriority ? " high" : " normal") +
               (refused ? " refused" : ""));
    fake.misbehaveAt("SteamAPI_ISteamUGC_DownloadItem");
    return !refused;
}
static_assert(std::is_same_v<decltype(SteamAPI_ISteamUGC_DownloadItem), DownloadItemFunction>);
#endif

FAKE_EXPORT bool SteamAPI_ISteamUGC_GetItemDownloadInfo(ISteamUGC* self, PublishedFileId id,
                                                        std::uint64_t* downloaded,
                                                        std::uint64_t* total) {
    fake.write(fake.item("GetItemDownloadInfo", self, id));
    fake.misbehaveAt("SteamAPI_ISteamUGC_GetItemDownloadInfo");
    // Uses current() rather than readState(), so asking for progress doesn't use up a state. Both
    // outputs are written even when the total is 0 and the answer is false, so neither pointer may
    // be null.
    Phase now = fake.current(id);
    *downloaded = now.downloaded;
    *total = now.total;
    return now.total > 0;
}

static_assert(std::is_same_v<decltype(SteamAPI_SteamUGC_v014), AccessorFunction>);
static_assert(std::is_same_v<decltype(SteamAPI_ISteamUGC_GetItemState), GetItemStateFunction>);
static_assert(std::is_same_v<decltype(SteamAPI_ISteamUGC_SubscribeItem), SubscribeItemFunction>);
static_assert(
    std::is_same_v<decltype(SteamAPI_ISteamUGC_GetItemDownloadInfo), GetItemDownloadInfoFunction>);
}
