/*
 * Runs Workshop provisioning and unsubscribing in the test's own process against a fake Steam
 * library. A typical scenario scripts the state of each item per cycle, runs the request with a
 * recorder's hooks, then compares what the hooks were told with what the library journalled. The
 * script has to be written before the run starts. In it a space moves on to the next cycle, a
 * comma separates two reads within one cycle, and @ gives downloaded and total bytes. The states
 * are Steam's item flags added together: 1 subscribed, 4 installed, 8 needs an update, 16
 * downloading, 32 download pending.
 */
#include "steam/workshop/workshop_run.hpp"

#include <algorithm>
#include <map>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fake_game.hpp"
#include "platform/environment_variables.hpp"

namespace velmora {
namespace {

using fake_steam_client::Script;
using fake_steam_client::Variant;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::StartsWith;

// Shared by the tests for which a single mod is enough.
const std::vector<ModInfo> alpha = {{"1001", "Alpha"}};

// What the library was asked to do, without the state reads and the start-up calls.
std::vector<std::string> actions(const std::vector<std::string>& journal) {
    std::vector<std::string> kept;
    for (const std::string& line : journal) {
        // SteamAPI_RunCallbacks and SteamAPI_Shutdown pass this filter on purpose: the first marks
        // where each cycle begins, the second shows the closing order. The dropped lines are
        // checked in full by CallsTheLibraryInTheDocumentedOrderWithItsOwnInterface.
        if (!line.starts_with("GetItemState") && !line.starts_with("SteamAPI_Init") &&
            !line.starts_with("SteamAPI_SteamUGC_")) {
            kept.push_back(line);
        }
    }
    return kept;
}

// Matches at the start of a line, so counting SubscribeItem does not also count UnsubscribeItem.
std::size_t countStarting(const std::vector<std::string>& journal, std::string_view prefix) {
    return static_cast<std::size_t>(
        std::count_if(journal.begin(), journal.end(),
                      [prefix](const std::string& line) { return line.starts_with(prefix); }));
}

// One scripted run: the mods requested, the states played back for each item id, and the progress
// and journal lines expected from them. The first progress line belongs to the pass made before
// any callbacks have run.
struct CycleCase {
    const char* name;
    std::vector<ModInfo> mods;
    std::map<std::uint64_t, std::string> items;
    // Each line reads done/total, current name, pct. With no current mod the empty name leaves two
    // spaces, as in "0/2  0%".
    std::vector<std::string> published;
    std::vector<std::string> actions;
};

TEST(WorkshopRun, PollsUntilEveryModIsInstalledAndReportsEachCycle) {
    // In the two-mod row cycle 3 finds 1001 at 4 and 1002 at 16@30/40, hence 1/2, Bravo and 30 *
    // 100 / 40 = 75%. In the row about the second read, 1001 reads 0 then 16 and is left alone,
    // while 1002 reads 16 then 0 and gets another DownloadItem. In the update row 12 is 4 + 8,
    // installed but out of date, so it is requested like a missing item. 18446744073709551616 is
    // one more than an unsigned 64-bit id can hold, so it does not enter the total.
    const CycleCase cases[] = {
        {"every mod installed and up to date: nothing requested, no pause",
         {{"1001", "Alpha"}, {"1002", "Bravo"}},
         {{1001, "4"}, {1002, "4"}},
         {"0/2  0%", "2/2  0%"},
         {"SteamAPI_RunCallbacks", "SteamAPI_Shutdown", "unload"}},
        {"only ids that are no Workshop number: Steam is still opened, total 0",
         {{"abc", "Named"}, {"-5", "Signed"}, {"18446744073709551616", "Too big"}},
         {},
         {"0/0  0%", "0/0  0%"},
         {"SteamAPI_RunCallbacks", "SteamAPI_Shutdown", "unload"}},
        {"two mods downloaded one after the other: 0/2, 1/2, 2/2",
         {{"1001", "Alpha"}, {"1002", "Bravo"}},
         {{1001, "0 16@0/0 16@50/100 4"}, {1002, "0 32 32 16@30/40 4"}},
         {"0/2  0%", "0/2 Alpha 0%", "0/2 Alpha 50%", "1/2 Bravo 75%", "2/2  0%"},
         {"SubscribeItem 1001", "DownloadItem 1001 high", "SubscribeItem 1002",
          "DownloadItem 1002 high", "SteamAPI_RunCallbacks", "GetItemDownloadInfo 1001",
          "SteamAPI_RunCallbacks", "GetItemDownloadInfo 1001", "SteamAPI_RunCallbacks",
          "GetItemDownloadInfo 1002", "SteamAPI_RunCallbacks", "SteamAPI_Shutdown", "unload"}},
        {"installed but needing an update counts as not done",
         {{"1001", "Alpha"}},
         {{1001, "12 28 4"}},
         {"0/1  0%", "0/1 Alpha 0%", "1/1  0%"},
         {"SubscribeItem 1001", "DownloadItem 1001 high", "SteamAPI_RunCallbacks",
          "GetItemDownloadInfo 1001", "SteamAPI_RunCallbacks", "SteamAPI_Shutdown", "unload"}},
        {"first unfinished mod without a name: the next one names the cycle and gives pct",
         {{"1001", ""}, {"1002", "Bravo"}},
         {{1001, "0 16@10/100 4"}, {1002, "0 16@20/40 4"}},
         {"0/2  0%", "0/2 Bravo 50%", "2/2  0%"},
         {"SubscribeItem 1001", "DownloadItem 1001 high", "SubscribeItem 1002",
          "DownloadItem 1002 high", "SteamAPI_RunCallbacks", "GetItemDownloadInfo 1001",
          "GetItemDownloadInfo 1002", "SteamAPI_RunCallbacks", "SteamAPI_Shutdown", "unload"}},
        {"a named mod whose download has not started keeps the pct of the unnamed one before",
         {{"1001", ""}, {"1002", "Bravo"}},
         {{1001, "0 16@10/100 4"}, {1002, "0 32@0/0 4"}},
         {"0/2  0%", "0/2 Bravo 10%", "2/2  0%"},
         {"SubscribeItem 1001", "DownloadItem 1001 high", "SubscribeItem 1002",
          "DownloadItem 1002 high", "SteamAPI_RunCallbacks", "GetItemDownloadInfo 1001",
          "GetItemDownloadInfo 1002", "SteamAPI_RunCallbacks", "SteamAPI_Shutdown", "unload"}},
        {"the second state read decides whether the download is asked for again",
         {{"1001", "Alpha"}, {"1002", "Bravo"}},
         {{1001, "0 0,16 4"}, {1002, "0 16,0 4"}},
         {"0/2  0%", "0/2 Alpha 0%", "2/2  0%"},
         {"SubscribeItem 1001", "DownloadItem 1001 high", "SubscribeItem 1002",
          "DownloadItem 1002 high", "SteamAPI_RunCallbacks", "GetItemDownloadInfo 1001",
          "DownloadItem 1002 high", "SteamAPI_RunCallbacks", "SteamAPI_Shutdown", "unload"}},
        {"only missing items are subscribed; leading zeros are the same item",
         {{"1001", "Alpha"}, {"0042", "Bravo"}, {"abc", "Skipped"}},
         {{1001, "4"}, {42, "0 4"}},
         {"0/2  0%", "2/2  0%"},
         {"SubscribeItem 42", "DownloadItem 42 high", "SteamAPI_RunCallbacks", "SteamAPI_Shutdown",
          "unload"}},
        {"counters beyond the total or negative keep pct between 0 and 100",
         {{"1001", "Alpha"}},
         {{1001, "0 16@500/100 16@-5/100 16@5/-100 16@-1/-1 4"}},
         {"0/1  0%", "0/1 Alpha 100%", "0/1 Alpha 0%", "0/1 Alpha 0%", "0/1 Alpha 0%", "1/1  0%"},
         {"SubscribeItem 1001", "DownloadItem 1001 high", "SteamAPI_RunCallbacks",
          "GetItemDownloadInfo 1001", "SteamAPI_RunCallbacks", "GetItemDownloadInfo 1001",
          "SteamAPI_RunCallbacks", "GetItemDownloadInfo 1001", "SteamAPI_RunCallbacks",
          "GetItemDownloadInfo 1001", "SteamAPI_RunCallbacks", "SteamAPI_Shutdown", "unload"}},
    };
    for (const CycleCase& test : cases) {
        SCOPED_TRACE(test.name);
        // A new FakeGame for each row keeps one row's journal out of the next comparison.
        FakeGame game;
        game.write(Script{.items = test.items});
        RunRecorder run(test.mods);

        runProvisioning(requestFor(game, test.mods), run.hooks);

        EXPECT_EQ(run.outcome, "done");
        EXPECT_THAT(run.published, ElementsAreArray(test.published));
        EXPECT_THAT(actions(game.journal()), ElementsAreArray(test.actions));
        // One pause between two cycles, none after the last.
        std::size_t cycles = test.published.size() - 1;
        // The first published line precedes the first cycle, so five lines mean four cycles and
        // three pauses. When everything is installed at the start there is one cycle and no pause.
        EXPECT_EQ(run.pauses, std::vector(cycles - 1, std::chrono::milliseconds(600)));
    }
}

// Only an item the account was not subscribed to is the launcher's own to unsubscribe from
// later; an unsubscribe request calls nothing but UnsubscribeItem, once per item.
TEST(WorkshopRun, ReportsTheSubscriptionsItMadeAndUnsubscribesOnRequest) {
    FakeGame game;
    // Only flag 1 counts as a subscription: 1002 (1) and 1003 (5 = 1 + 4) carry it, 1001 (0) and
    // 1004 (8) do not.
    game.write(Script{.items = {{1001, "0 4"}, {1002, "1 5"}, {1003, "5"}, {1004, "8 4"}}});
    const std::vector<ModInfo> mods = {{"1001", "A"}, {"1002", "B"}, {"1003", "C"}, {"1004", "D"}};
    RunRecorder run(mods);
    runProvisioning(requestFor(game, mods), run.hooks);
    EXPECT_EQ(run.outcome, "done");
    // These are positions in mods, not Workshop ids: 0 is 1001 and 3 is 1004.
    EXPECT_THAT(run.subscribed, ElementsAre(0u, 3u));

    // Both runs write to the same journal, so the first run's lines are counted here and cut off
    // below. Otherwise its requests would mix with those of the removal.
    const std::size_t before = game.journal().size();
    RunRecorder removal({});
    // Only the library and the last list, the ids to unsubscribe from, are filled in, so any other
    // item call in the journal would be unwanted.
    runUnsubscribe(HelperRequest{game.library(), {}, {}, {}, {1001, 1004}}, removal.hooks);
    EXPECT_EQ(removal.outcome, "done");
    std::vector<std::string> journal = game.journal();
    journal.erase(journal.begin(), journal.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_THAT(actions(journal),
                ElementsAre("UnsubscribeItem 1001", "UnsubscribeItem 1004", "SteamAPI_RunCallbacks",
                            "SteamAPI_Shutdown", "unload"));
}

// The library logs both variables as it sees them inside SteamAPI_Init, so matching this line
// shows that they were set before Steam was started.
constexpr const char* steamStarted = "SteamAPI_Init SteamAppId=221100 SteamGameId=221100";

// Replaces the first occurrence only. Text without the placeholder comes back unchanged, so rows
// that name no path can go through it too.
std::string replaced(std::string text, std::string_view placeholder, const std::string& value) {
    if (std::size_t at = text.find(placeholder); at != std::string::npos) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

// One way for a run to fail before it touches any item. The journal is compared in full, which
// shows both how far the run got and which closing calls it owed.
struct FailureCase {
    const char* name;
    Variant variant;
    Script script;
    // "{library}" stands for the library's path; a message ending in ": " is followed by the
    // system's own text.
    std::string message;
    // The category that goes with the message: refused when Steam declines to start, notFound when
    // a function or the interface is missing.
    ErrorKind kind;
    std::vector<std::string> journal;
};

TEST(WorkshopRun, FailsWithItsMessageAndClosesOnlyWhatItOpened) {
    // The accessors are tried from the newest version to the oldest, each once, before the run
    // gives up. Steam has been initialised by then, so SteamAPI_Shutdown is due before the unload.
    const std::vector<std::string> allAccessors = {
        steamStarted,
        "SteamAPI_SteamUGC_v021",
        "SteamAPI_SteamUGC_v020",
        "SteamAPI_SteamUGC_v019",
        "SteamAPI_SteamUGC_v018",
        "SteamAPI_SteamUGC_v017",
        "SteamAPI_SteamUGC_v016",
        "SteamAPI_SteamUGC_v015",
        "SteamAPI_SteamUGC_v014",
        "SteamAPI_Shutdown",
        "unload",
    };
    // SteamAPI_Shutdown is owed only after a successful SteamAPI_Init. A refused init and a
    // library without that function therefore end with the unload alone, while a missing
    // DownloadItem, reported after the first accessor was called, gets both closing calls.
    const FailureCase cases[] = {
        {"Steam not running",
         Variant::full,
         Script{.initResult = false},
         "Steam не запущен — открой Steam и войди в аккаунт",
         ErrorKind::refused,
         {steamStarted, "unload"}},
        {"no accessor yields the Workshop interface", Variant::full, Script{.handleFrom = ""},
         "не удалось получить интерфейс Steam Workshop", ErrorKind::notFound, allAccessors},
        {"a library without one of the item functions",
         Variant::withoutDownloadItem,
         Script{},
         "Библиотека Steam {library} не содержит функции SteamAPI_ISteamUGC_DownloadItem, без "
         "которой моды не загрузить. Проверьте целостность файлов игры в Steam",
         ErrorKind::notFound,
         {steamStarted, "SteamAPI_SteamUGC_v021", "SteamAPI_Shutdown", "unload"}},
        {"a library without SteamAPI_Init",
         Variant::withoutInit,
         Script{},
         "Failed to find SteamAPI_Init procedure in {library}: ",
         ErrorKind::notFound,
         {"unload"}},
    };
    for (const FailureCase& test : cases) {
        SCOPED_TRACE(test.name);
        FakeGame game(test.variant);
        Script script = test.script;
        // Each row gets the same uninstalled item, so a run that went on past its failure would
        // show item calls in the journal.
        script.items = {{1001, "0"}};
        game.write(script);
        RunRecorder run(alpha);

        runProvisioning(requestFor(game, alpha), run.hooks);

        ASSERT_THAT(run.outcome, StartsWith("failed: "));
        std::string message = replaced(test.message, "{library}", pathToUtf8(game.library()));
        // The system's own wording depends on the platform, so only its presence after the known
        // prefix is checked.
        if (message.ends_with(": ")) {
            EXPECT_THAT(run.failure.message, StartsWith(message));
            EXPECT_GT(run.failure.message.size(), message.size()) << "the system's text is missing";
        } else {
            EXPECT_EQ(run.failure.message, message);
        }
        EXPECT_EQ(run.failure.kind, test.kind);
        EXPECT_THAT(game.journal(), ElementsAreArray(test.journal));
        // A failure this early must not publish anything, or the record would show an active
        // download that never began.
        EXPECT_TRUE(run.published.empty()) << "the progress record was activated";
    }
}

TEST(WorkshopRun, ReportsALibraryTheSystemCannotLoad) {
    FakeGame game;
    // Truncating the file keeps the path valid but makes the content unloadable. That failure is
    // reported as io, unlike a function missing from a library that did load, which is notFound.
    std::ofstream(game.library(), std::ios::binary | std::ios::trunc) << "not a library";
    RunRecorder run(alpha);

    runProvisioning(requestFor(game, alpha), run.hooks);

    std::string prefix = "Failed to load " + pathToUtf8(game.library()) + ": ";
    EXPECT_THAT(run.failure.message, StartsWith(prefix));
    EXPECT_GT(run.failure.message.size(), prefix.size()) << "the system's text is missing";
    EXPECT_EQ(run.failure.kind, ErrorKind::io);
    EXPECT_TRUE(run.published.empty());
}

TEST(WorkshopRun, CallsTheLibraryInTheDocumentedOrderWithItsOwnInterface) {
    FakeGame game;
    // Versions 021 and 020 yield no interface, so the search ends at 019 and the older accessors
    // are not called. 1002 is installed from the start: its state is read in each pass, but it is
    // neither subscribed to nor downloaded.
    game.write(Script{.handleFrom = "SteamAPI_SteamUGC_v019",
                      .items = {{1001, "0 16@1/4 4"}, {1002, "4"}}});
    const std::vector<ModInfo> mods = {{"1001", "Alpha"}, {"1002", "Bravo"}};
    RunRecorder run(mods);

    runProvisioning(requestFor(game, mods), run.hooks);

    ASSERT_EQ(run.outcome, "done");
    // A done item is read once a cycle and an unfinished one twice; the interface handed out by
    // the first accessor that has one goes with every item call.
    EXPECT_THAT(
        game.journal(),
        ElementsAre(steamStarted, "SteamAPI_SteamUGC_v021", "SteamAPI_SteamUGC_v020",
                    "SteamAPI_SteamUGC_v019", "GetItemState 1001 -> 0", "SubscribeItem 1001",
                    "DownloadItem 1001 high", "GetItemState 1002 -> 4", "SteamAPI_RunCallbacks",
                    "GetItemState 1001 -> 16", "GetItemState 1001 -> 16",
                    "GetItemDownloadInfo 1001", "GetItemState 1002 -> 4", "SteamAPI_RunCallbacks",
                    "GetItemState 1001 -> 4", "GetItemState 1002 -> 4", "SteamAPI_Shutdown",
                    "unload"));
    // The variables stay set after the library is unloaded, and can be read here because the run
    // happens in this process.
    EXPECT_EQ(platform::environmentVariable("SteamAppId"), "221100");
    EXPECT_EQ(platform::environmentVariable("SteamGameId"), "221100");
}

// These two functions are optional, unlike DownloadItem, whose absence ends the run; where they
// are missing the calls are simply left out. The two state reads are the first pass and the single
// cycle that finds the item installed.
TEST(WorkshopRun, WorksWithALibraryWithoutShutdownAndCallbacks) {
    FakeGame game(Variant::legacy);
    game.write(Script{.handleFrom = "SteamAPI_SteamUGC_v014", .items = {{1001, "4"}}});
    RunRecorder run(alpha);

    runProvisioning(requestFor(game, alpha), run.hooks);

    ASSERT_EQ(run.outcome, "done");
    EXPECT_THAT(game.journal(),
                ElementsAre(steamStarted, "SteamAPI_SteamUGC_v014", "GetItemState 1001 -> 4",
                            "GetItemState 1001 -> 4", "unload"));
}

// An item keeps its last scripted state once the script runs out, so this download stays at 5% and
// only the deadline can end the run. Cycle 3001 comes after 3000 * 0.6 = 1800 s, which is not yet
// past the deadline; cycle 3002 comes at 1800.6 s.
TEST(WorkshopRun, GivesUpThirtyMinutesAfterTheFirstPass) {
    FakeGame game;
    game.write(Script{.items = {{1001, "0 16@5/100"}}});
    RunRecorder run(alpha);

    runProvisioning(requestFor(game, alpha), run.hooks);

    EXPECT_EQ(run.outcome, "failed: таймаут загрузки модов");
    EXPECT_EQ(run.failure.kind, ErrorKind::timeout);
    // Cycle n runs (n - 1) pauses of 600 ms after the first pass; the first one found past the
    // 1,800 s deadline is the 3002nd.
    std::vector<std::string> journal = game.journal();
    EXPECT_EQ(countStarting(journal, "SteamAPI_RunCallbacks"), 3002u);
    EXPECT_EQ(run.pauses, std::vector(3001, std::chrono::milliseconds(600)));
    ASSERT_FALSE(run.published.empty());
    // The last record is still the one from the download: the run publishes no closing record when
    // it times out.
    EXPECT_EQ(run.published.back(), "0/1 Alpha 5%");
    EXPECT_THAT(std::vector(journal.end() - 2, journal.end()),
                ElementsAre("SteamAPI_Shutdown", "unload"));
}

// A removed or hidden Workshop item: Steam refuses its download while it is neither installed
// nor on its way. Five such cycles in a row end the run; a busy or installed item, or one Steam
// accepts again, starts the count afresh.
TEST(WorkshopRun, GivesUpEarlyOnAModSteamRefusesToDownload) {
    struct Case {
        const char* name;
        std::map<std::uint64_t, std::string> items;
        // Ids whose download the fake Steam refuses, whatever state the item is in.
        std::set<std::uint64_t> refused;
        // The number in "refused: 1" is the position in mods, here Bravo, and not the Workshop id.
        std::string outcome;
        std::size_t cycles;
    };
    // The pass before the first cycle does not count. In the last row cycles 1 to 4 are refused at
    // state 0, the 16 in cycle 5 clears the count, cycles 6 to 9 are refused again and cycle 10
    // finds the item installed; counting the first pass would have ended the run at cycle 4. The
    // two rows of seven cycles hold 16 or 12 for six cycles, more than the limit, and still
    // finish.
    const Case cases[] = {
        {"refused while missing: five cycles, then the run ends naming the item",
         {{1001, "4"}, {1002, "0"}},
         {1002},
         "refused: 1",
         5},
        {"refused while downloading is no refusal",
         {{1001, "0 16 16 16 16 16 16 4"}, {1002, "4"}},
         {1001},
         "done",
         7},
        {"refused while installed but out of date is no refusal",
         {{1001, "12 12 12 12 12 12 12 4"}, {1002, "4"}},
         {1001},
         "done",
         7},
        {"a refusal that a download interrupts starts the count afresh",
         {{1001, "0 0 0 0 0 16 0 0 0 0 4"}, {1002, "4"}},
         {1001},
         "done",
         10},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FakeGame game;
        game.write(Script{.items = test.items, .refused = test.refused});
        const std::vector<ModInfo> mods = {{"1001", "Alpha"}, {"1002", "Bravo"}};
        RunRecorder run(mods);

        runProvisioning(requestFor(game, mods), run.hooks);

        EXPECT_EQ(run.outcome, test.outcome);
        std::vector<std::string> journal = game.journal();
        // Callbacks run once per cycle, so their number is the number of cycles.
        EXPECT_EQ(countStarting(journal, "SteamAPI_RunCallbacks"), test.cycles);
        EXPECT_THAT(std::vector(journal.end() - 2, journal.end()),
                    ElementsAre("SteamAPI_Shutdown", "unload"));
    }
}

// A DLC the account lacks ends the run before anything is subscribed or downloaded; one the
// library cannot be asked about lets the run go on.
TEST(WorkshopRun, AsksForEachRequiredDlcBeforeAnyDownload) {
    struct Case {
        const char* name;
        Variant variant;
        std::set<std::uint32_t> installed;
        std::string outcome;
        std::vector<std::string> dlcCalls;
    };
    // The DLCs are asked about in the order of the request, and one negative answer is enough to
    // end the run even if another DLC is installed. The legacy library offers no Apps accessor, so
    // no question is logged and the run goes on.
    const Case cases[] = {
        {"the second DLC is missing",
         Variant::full,
         {1151700},
         "lacks: 2968040",
         {"SteamAPI_SteamApps_v008", "BIsDlcInstalled 1151700 -> 1",
          "BIsDlcInstalled 2968040 -> 0"}},
        {"both installed",
         Variant::full,
         {1151700, 2968040},
         "done",
         {"SteamAPI_SteamApps_v008", "BIsDlcInstalled 1151700 -> 1",
          "BIsDlcInstalled 2968040 -> 1"}},
        {"a library without the Apps interface cannot tell", Variant::legacy, {}, "done", {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FakeGame game(test.variant);
        // The legacy build has no callbacks to move an item on: its item is installed already.
        const bool legacy = test.variant == Variant::legacy;
        game.write(
            Script{.handleFrom = legacy ? "SteamAPI_SteamUGC_v014" : "SteamAPI_SteamUGC_v021",
                   .items = {{1001, legacy ? "4" : "0 4"}},
                   .dlc = test.installed});
        RunRecorder run(alpha);
        HelperRequest request = requestFor(game, alpha);
        request.dlc = {1151700, 2968040};

        runProvisioning(request, run.hooks);

        EXPECT_EQ(run.outcome, test.outcome);
        std::vector<std::string> journal = game.journal();
        std::vector<std::string> dlcCalls;
        for (const std::string& line : journal) {
            if (line.starts_with("BIsDlc") || line.starts_with("SteamAPI_SteamApps")) {
                dlcCalls.push_back(line);
            }
        }
        EXPECT_THAT(dlcCalls, ElementsAreArray(test.dlcCalls));
        // This is what shows that the DLC check comes first: a missing DLC leaves no subscription
        // at all. The legacy item is installed already and needs none either.
        EXPECT_EQ(countStarting(journal, "SubscribeItem"),
                  test.outcome == "done" && !legacy ? 1u : 0u);
        EXPECT_EQ(journal.back(), "unload");
    }
}

// The free space is read each time another item's size becomes known, and a download that
// cannot fit stops with how much is needed, how much there is, and where.
TEST(WorkshopRun, StopsWhenTheDownloadsCannotFitOnTheWorkshopVolume) {
    constexpr std::uint64_t gigabyte = 1024ull * 1024 * 1024;
    struct Case {
        const char* name;
        std::map<std::uint64_t, std::string> items;
        std::uint64_t free;
        std::string outcome;
        // How often the free space is asked for. One reading serves all the sizes that become
        // known in the same cycle.
        std::size_t freeReads;
    };
    // Only bytes still to come are counted. In the second row 1001 needs 3 - 1 = 2 GB and 1002
    // needs 2 GB: each fits in 3 GB, the sum of 4 does not, and the size of 1002 appears only in
    // cycle 2, hence two readings. In the third row both sizes appear in cycle 1, so one reading
    // is enough. In the last row 300 and 400 million bytes together would exceed 500 million, but
    // 1001 is installed in cycle 2, before the size of 1002 appears in cycle 3.
    const Case cases[] = {
        {"the first size alone is too much: stops in the first cycle",
         {{1001, "0 16@0/5368709120"}, {1002, "0"}},
         4 * gigabyte,
         "failed: Для загрузки модов нужно 5,0 ГБ свободного места, а на диске с папкой модов "
         "Steam («{workshop}») свободно 4,0 ГБ. Освободите место на этом диске и попробуйте снова",
         1},
        {"each size fits alone, not together; what is downloaded already counts as there",
         {{1001, "0 16@1073741824/3221225472"}, {1002, "0 32 32@0/2147483648"}},
         3 * gigabyte + 1,
         "failed: Для загрузки модов нужно 4,0 ГБ свободного места, а на диске с папкой модов "
         "Steam («{workshop}») свободно 3,0 ГБ. Освободите место на этом диске и попробуйте снова",
         2},
        {"enough room: the run goes on and reads the space once per size",
         {{1001, "0 16@0/300000000 4"}, {1002, "0 32@0/200000000 4"}},
         600000000,
         "done",
         1},
        {"a finished item no longer counts",
         {{1001, "0 16@0/300000000 4"}, {1002, "0 32 32 32@0/400000000 4"}},
         500000000,
         "done",
         2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FakeGame game;
        game.write(Script{.items = test.items});
        const std::vector<ModInfo> mods = {{"1001", "Alpha"}, {"1002", "Bravo"}};
        RunRecorder run(mods);
        HelperRequest request = requestFor(game, mods);
        request.workshop = game.folder() / "workshop";
        std::vector<std::filesystem::path> asked;
        // Each reading returns the same figure, so the verdict depends on the scripted sizes
        // alone, while asked keeps the number of readings and the folder they were made for.
        run.hooks.freeSpace = [&](const std::filesystem::path& folder) {
            asked.push_back(folder);
            return std::optional<std::uint64_t>(test.free);
        };

        runProvisioning(request, run.hooks);

        EXPECT_EQ(run.outcome, replaced(test.outcome, "{workshop}", pathToUtf8(request.workshop)));
        EXPECT_EQ(asked.size(), test.freeReads);
        EXPECT_EQ(asked.front(), request.workshop);
        EXPECT_EQ(game.journal().back(), "unload");
    }
}

TEST(WorkshopRun, SizesAreShownAsAPlayerReadsThem) {
    // The flag selects rounding up instead of down: one byte over 350 MB shows as 351 or as 350.
    // The unit is chosen before rounding, so one byte less than 1 GB stays in megabytes as 1024.
    // The largest 64-bit value must round up to 2^64 / 2^30 = 17179869184,0; adding a rounding
    // term to the bytes before dividing would wrap around to a tiny size.
    const std::tuple<std::uint64_t, bool, const char*> cases[] = {
        {0, false, "0 МБ"},
        {1, true, "1 МБ"},
        {350 * 1024 * 1024 + 1, false, "350 МБ"},
        {350 * 1024 * 1024 + 1, true, "351 МБ"},
        {1024ull * 1024 * 1024, true, "1,0 ГБ"},
        {1024ull * 1024 * 1024 + 1, true, "1,1 ГБ"},
        {1024ull * 1024 * 1024 - 1, true, "1024 МБ"},
        {1024ull * 1024 * 1024 * 3 / 2, false, "1,5 ГБ"},
        {18446744073709551615ull, true, "17179869184,0 ГБ"},
    };
    for (const auto& [bytes, up, shown] : cases) {
        EXPECT_EQ(shownSize(bytes, up), shown) << bytes;
    }
}

TEST(WorkshopRun, FreeSpaceIsReadOnTheNearestFolderThatExists) {
    const std::filesystem::path here = std::filesystem::temp_directory_path();
    // The path is three levels below a folder that exists. Asking the system for the space at the
    // missing path itself would give an error, so a value here means the search climbed to an
    // existing parent.
    std::optional<std::uint64_t> free = volumeFreeSpace(here / "not" / "made" / "yet");
    ASSERT_TRUE(free.has_value());
    EXPECT_GT(*free, 0u);
}

}  // namespace
}  // namespace velmora
