/*
 * Runs ensureMods from start to end against the scripted fake Steam client library and compares
 * what it leaves behind: the status, the progress records and the library's journal. A test writes
 * a script into the game's folder, runs provisioning with the recorder's hooks and then reads the
 * journal back. The script has to be in place before the run, and a game folder of its own keeps
 * each journal apart. The record behind getModProgress outlives a run, so tests also check that it
 * ends as "inactive".
 */
#include "steam/workshop/ensure_mods.hpp"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fake_game.hpp"
#include "platform/dynamic_library.hpp"
#include "platform/environment_variables.hpp"
#include "steam/workshop/mod_progress.hpp"

namespace velmora {
namespace {

using fake_steam_client::Script;
using fake_steam_client::Variant;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace std::chrono_literals;

// What the library was asked to do, without the state reads and the start-up calls.
std::vector<std::string> actions(const std::vector<std::string>& journal) {
    std::vector<std::string> kept;
    for (const std::string& line : journal) {
        // Subscriptions, downloads, download info, callbacks, shutdown and unload stay, in journal
        // order. Tests that care about the dropped lines compare the whole journal instead.
        if (!line.starts_with("GetItemState") && !line.starts_with("SteamAPI_Init") &&
            !line.starts_with("SteamAPI_SteamUGC_")) {
            kept.push_back(line);
        }
    }
    return kept;
}

// Matches by prefix because a journal line may carry arguments after the call's name, as in
// "SubscribeItem 1001".
std::size_t countStarting(const std::vector<std::string>& journal, std::string_view prefix) {
    return static_cast<std::size_t>(
        std::count_if(journal.begin(), journal.end(),
                      [prefix](const std::string& line) { return line.starts_with(prefix); }));
}

// One scripted run that ends well, with the records and the library calls it must produce, both
// compared in order.
struct CycleCase {
    const char* name;
    // Ids that are no unsigned 64-bit number are left out of the total: 18446744073709551616 is
    // 2^64, one more than fits.
    std::vector<ModInfo> mods;
    // States by item id. Spaces part successive passes and commas the reads within one pass;
    // "@50/100" gives the bytes for the download info. In "0 16,0 4" the first pass reads 0, the
    // first cycle reads 16 and then 0, and the next cycle reads 4. The last state stays for as
    // long as the item is read.
    std::map<std::uint64_t, std::string> items;
    std::vector<std::string> published;
    std::vector<std::string> actions;
};

TEST(EnsureMods, PollsUntilEveryModIsInstalledAndPublishesEachCycle) {
    // A cycle asks for download info in mod order up to the first unfinished mod with a name. With
    // an unnamed 1001 at 10/100 and Bravo at 20/40, the percentage is 10 and then 50. At 0/0 there
    // is no total to divide by, so Bravo is shown with the 10 left from 1001. Once nothing is
    // unfinished, the name is empty and the percentage 0.
    const CycleCase cases[] = {
        {"every mod installed and up to date: nothing requested, no pause",
         {{"1001", "Alpha"}, {"1002", "Bravo"}},
         {{1001, "4"}, {1002, "4"}},
         {"0/2  0%", "2/2  0%", "inactive"},
         {"SteamAPI_RunCallbacks", "SteamAPI_Shutdown", "unload"}},
        {"only ids that are no Workshop number: Steam is still opened, total 0",
         {{"abc", "Named"}, {"-5", "Signed"}, {"18446744073709551616", "Too big"}},
         {},
         {"0/0  0%", "0/0  0%", "inactive"},
         {"SteamAPI_RunCallbacks", "SteamAPI_Shutdown", "unload"}},
        {"two mods downloaded one after the other: 0/2, 1/2, 2/2",
         {{"1001", "Alpha"}, {"1002", "Bravo"}},
         {{1001, "0 16@0/0 16@50/100 4"}, {1002, "0 32 32 16@30/40 4"}},
         {"0/2  0%", "0/2 Alpha 0%", "0/2 Alpha 50%", "1/2 Bravo 75%", "2/2  0%", "inactive"},
         {"SubscribeItem 1001", "DownloadItem 1001 high", "SubscribeItem 1002",
          "DownloadItem 1002 high", "SteamAPI_RunCallbacks", "GetItemDownloadInfo 1001",
          "SteamAPI_RunCallbacks", "GetItemDownloadInfo 1001", "SteamAPI_RunCallbacks",
          "GetItemDownloadInfo 1002", "SteamAPI_RunCallbacks", "SteamAPI_Shutdown", "unload"}},
        {"installed but needing an update counts as not done",
         {{"1001", "Alpha"}},
         {{1001, "12 28 4"}},
         {"0/1  0%", "0/1 Alpha 0%", "1/1  0%", "inactive"},
         {"SubscribeItem 1001", "DownloadItem 1001 high", "SteamAPI_RunCallbacks",
          "GetItemDownloadInfo 1001", "SteamAPI_RunCallbacks", "SteamAPI_Shutdown", "unload"}},
        {"first unfinished mod without a name: the next one names the cycle and gives pct",
         {{"1001", ""}, {"1002", "Bravo"}},
         {{1001, "0 16@10/100 4"}, {1002, "0 16@20/40 4"}},
         {"0/2  0%", "0/2 Bravo 50%", "2/2  0%", "inactive"},
         {"SubscribeItem 1001", "DownloadItem 1001 high", "SubscribeItem 1002",
          "DownloadItem 1002 high", "SteamAPI_RunCallbacks", "GetItemDownloadInfo 1001",
          "GetItemDownloadInfo 1002", "SteamAPI_RunCallbacks", "SteamAPI_Shutdown", "unload"}},
        {"a named mod whose download has not started keeps the pct of the unnamed one before",
         {{"1001", ""}, {"1002", "Bravo"}},
         {{1001, "0 16@10/100 4"}, {1002, "0 32@0/0 4"}},
         {"0/2  0%", "0/2 Bravo 10%", "2/2  0%", "inactive"},
         {"SubscribeItem 1001", "DownloadItem 1001 high", "SubscribeItem 1002",
          "DownloadItem 1002 high", "SteamAPI_RunCallbacks", "GetItemDownloadInfo 1001",
          "GetItemDownloadInfo 1002", "SteamAPI_RunCallbacks", "SteamAPI_Shutdown", "unload"}},
        {"the second state read decides whether the download is asked for again",
         {{"1001", "Alpha"}, {"1002", "Bravo"}},
         {{1001, "0 0,16 4"}, {1002, "0 16,0 4"}},
         {"0/2  0%", "0/2 Alpha 0%", "2/2  0%", "inactive"},
         {"SubscribeItem 1001", "DownloadItem 1001 high", "SubscribeItem 1002",
          "DownloadItem 1002 high", "SteamAPI_RunCallbacks", "GetItemDownloadInfo 1001",
          "DownloadItem 1002 high", "SteamAPI_RunCallbacks", "SteamAPI_Shutdown", "unload"}},
        {"only missing items are subscribed; leading zeros are the same item",
         {{"1001", "Alpha"}, {"0042", "Bravo"}, {"abc", "Skipped"}},
         {{1001, "4"}, {42, "0 4"}},
         {"0/2  0%", "2/2  0%", "inactive"},
         {"SubscribeItem 42", "DownloadItem 42 high", "SteamAPI_RunCallbacks", "SteamAPI_Shutdown",
          "unload"}},
    };
    for (const CycleCase& test : cases) {
        SCOPED_TRACE(test.name);
        // A new folder for each case, so the journal holds this run's calls alone.
        FakeGame game;
        game.write(Script{.items = test.items});
        ProvisioningRecorder run(game);

        Status status = ensureMods(test.mods, run.hooks);

        ASSERT_TRUE(status.ok()) << status.error();
        EXPECT_THAT(run.published, ElementsAreArray(test.published));
        EXPECT_THAT(actions(game.journal()), ElementsAreArray(test.actions));
        // One pause between two cycles, none after the last.
        std::size_t cycles = test.published.size() - 2;
        // The records are the opening one, one for each cycle and the closing "inactive". Six
        // records thus mean four cycles and three pauses, and three records mean a single cycle
        // without a pause.
        EXPECT_EQ(run.pauses, std::vector(cycles - 1, std::chrono::milliseconds(600)));
        EXPECT_EQ(describe(getModProgress()), "inactive");
    }
}

// The fake writes down both variables as it sees them during SteamAPI_Init, so this line also
// proves that they were set before the call.
constexpr const char* steamStarted = "SteamAPI_Init SteamAppId=221100 SteamGameId=221100";

// Replaces the first occurrence only and returns the text unchanged if there is none. It works on
// a copy, so the case table keeps its placeholder.
std::string replaced(std::string text, std::string_view placeholder, const std::string& value) {
    if (std::size_t at = text.find(placeholder); at != std::string::npos) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

struct FailureCase {
    const char* name;
    // Which build of the fake library is installed beside the game; some builds lack functions.
    Variant variant;
    Script script;
    // "{library}" stands for the library's path; a message ending in ": " is followed by the
    // system's own text.
    std::string message;
    ErrorKind kind;
    // The whole journal, with the start-up calls that actions() would drop.
    std::vector<std::string> journal;
};

// SteamAPI_Shutdown is expected only where SteamAPI_Init returned true. The unload is expected in
// every case, since the library was loaded in all of them.
TEST(EnsureMods, FailsWithItsMessageAndClosesOnlyWhatItOpened) {
    // Accessors are tried from the highest version down until one gives an interface. Steam was
    // already started by then, so running out of them still ends with a shutdown.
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
    // The order of the checks shows in the journals: a missing SteamAPI_Init is noticed before
    // Steam is started, a missing item function only after an accessor has given the interface but
    // before any item is read.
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
        // A mod in state 0 would be subscribed to, so a run that went on past the failure would
        // show up in the journal.
        script.items = {{1001, "0"}};
        game.write(script);
        ProvisioningRecorder run(game);

        Status status = ensureMods({{"1001", "Alpha"}}, run.hooks);

        ASSERT_FALSE(status.ok());
        std::string message = replaced(test.message, "{library}", pathToUtf8(game.library()));
        if (message.ends_with(": ")) {
            EXPECT_THAT(status.error(), StartsWith(message));
            // StartsWith would also accept a message that stops after the colon.
            EXPECT_GT(status.error().size(), message.size()) << "the system's text is missing";
        } else {
            EXPECT_EQ(status.error(), message);
        }
        EXPECT_EQ(status.failure().kind, test.kind);
        EXPECT_THAT(game.journal(), ElementsAreArray(test.journal));
        // Not even a closing "inactive" may be published, as these failures come before the first
        // record.
        EXPECT_TRUE(run.published.empty()) << "the progress record was activated";
        EXPECT_EQ(describe(getModProgress()), "inactive");
    }
}

TEST(EnsureMods, ReportsALibraryTheSystemCannotLoad) {
    FakeGame game;
    // The file keeps its name and place, so it is still found and the failure comes from loading
    // it.
    std::ofstream(game.library(), std::ios::binary | std::ios::trunc) << "not a library";
    ProvisioningRecorder run(game);

    Status status = ensureMods({{"1001", "Alpha"}}, run.hooks);

    ASSERT_FALSE(status.ok());
    std::string prefix = "Failed to load " + pathToUtf8(game.library()) + ": ";
    EXPECT_THAT(status.error(), StartsWith(prefix));
    EXPECT_GT(status.error().size(), prefix.size()) << "the system's text is missing";
    // DynamicLibrary::load calls such a file invalidInput; ensureMods reports it as io.
    EXPECT_EQ(status.failure().kind, ErrorKind::io);
    EXPECT_TRUE(run.published.empty());
}

TEST(EnsureMods, CallsTheLibraryInTheDocumentedOrderWithItsOwnInterface) {
    FakeGame game;
    // The accessors v021 and v020 give no interface here. Item 1001 is at 0 in the first pass, 16
    // in the first cycle and 4 in the second, which ends the run.
    game.write(Script{.handleFrom = "SteamAPI_SteamUGC_v019",
                      .items = {{1001, "0 16@1/4 4"}, {1002, "4"}}});
    ProvisioningRecorder run(game);

    Status status = ensureMods({{"1001", "Alpha"}, {"1002", "Bravo"}}, run.hooks);

    ASSERT_TRUE(status.ok()) << status.error();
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
    // The library runs in this process, so the variables are set in its own environment and remain
    // after the run.
    EXPECT_EQ(platform::environmentVariable("SteamAppId"), "221100");
    EXPECT_EQ(platform::environmentVariable("SteamGameId"), "221100");
}

// Both functions are optional: without them the run skips the calls and still succeeds.
TEST(EnsureMods, WorksWithALibraryWithoutShutdownAndCallbacks) {
    FakeGame game(Variant::legacy);
    game.write(Script{.handleFrom = "SteamAPI_SteamUGC_v014", .items = {{1001, "4"}}});
    ProvisioningRecorder run(game);

    Status status = ensureMods({{"1001", "Alpha"}}, run.hooks);

    ASSERT_TRUE(status.ok()) << status.error();
    // The item is read once in the first pass and once in the only cycle. The newer accessors
    // leave no line, unlike with the full build.
    EXPECT_THAT(game.journal(),
                ElementsAre(steamStarted, "SteamAPI_SteamUGC_v014", "GetItemState 1001 -> 4",
                            "GetItemState 1001 -> 4", "unload"));
}

TEST(EnsureMods, GivesUpThirtyMinutesAfterTheFirstPass) {
    FakeGame game;
    // The last state repeats, so the download stays at 5% and only the deadline can end the run.
    game.write(Script{.items = {{1001, "0 16@5/100"}}});
    ProvisioningRecorder run(game);

    Status status = ensureMods({{"1001", "Alpha"}}, run.hooks);

    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "таймаут загрузки модов");
    EXPECT_EQ(status.failure().kind, ErrorKind::timeout);
    // Cycle n runs (n - 1) pauses of 600 ms after the first pass; the first one found past the
    // 1,800 s deadline is the 3002nd.
    std::vector<std::string> journal = game.journal();
    // After 3,000 pauses exactly 1,800.0 s have passed, which is not yet past the deadline, so
    // cycle 3001 pauses once more. Cycle 3002 starts at 1,800.6 s and gives up.
    EXPECT_EQ(countStarting(journal, "SteamAPI_RunCallbacks"), 3002u);
    EXPECT_EQ(run.pauses, std::vector(3001, std::chrono::milliseconds(600)));
    // Stops the test here if there are fewer than two records, since the index below would wrap
    // around.
    ASSERT_GE(run.published.size(), 2u);
    EXPECT_EQ(run.published[run.published.size() - 2], "0/1 Alpha 5%");
    EXPECT_EQ(run.published.back(), "inactive");
    EXPECT_THAT(std::vector(journal.end() - 2, journal.end()),
                ElementsAre("SteamAPI_Shutdown", "unload"));
    EXPECT_EQ(describe(getModProgress()), "inactive");
}

// Kept outside the test because the library takes a plain function pointer, which cannot carry
// captures.
std::string progressAtShutdown;
void recordProgressAtShutdown() {
    progressAtShutdown = describe(getModProgress());
}

TEST(EnsureMods, ResetsTheProgressBeforeSteamIsShutDown) {
    struct Exit {
        const char* name;
        const char* item;
        bool timesOut;
    };
    for (const Exit& exit : {Exit{"success", "0 4", false}, Exit{"deadline", "0", true}}) {
        SCOPED_TRACE(exit.name);
        FakeGame game;
        game.write(Script{.items = {{1001, exit.item}}});
        // Held by the test as well, so the hook set here is the one provisioning meets.
        Result<platform::DynamicLibrary> held = platform::DynamicLibrary::load(game.library());
        ASSERT_TRUE(held.ok()) << held.error();
        // Loading a file again in one process gives the same library, counted once more, so the
        // run's own unload leaves this hook and pointer valid. `held` has to outlive the last call
        // through the pointer, which clears the hook.
        auto onShutdown = held->function<void(void (*)())>("FakeSteam_OnShutdown");
        ASSERT_TRUE(onShutdown.ok()) << onShutdown.error();
        (*onShutdown)(&recordProgressAtShutdown);
        // Replaces the value of the previous round, so a run that never shuts Steam down cannot
        // pass on an old "inactive".
        progressAtShutdown = "not shut down";
        ProvisioningRecorder run(game);
        // One pause is enough to cross the 30-minute deadline. With "0 4" the mod is done in the
        // first cycle, so that run never pauses and the jump does not touch it.
        run.onPause = [&] { run.clock += 31min; };

        Status status = ensureMods({{"1001", "Alpha"}}, run.hooks);

        EXPECT_EQ(status.ok(), !exit.timesOut);
        EXPECT_EQ(progressAtShutdown, "inactive");
        (*onShutdown)(nullptr);
    }
}

TEST(EnsureMods, TouchesNothingWithoutModsAndStopsWhereTheGameIsMissing) {
    // An empty list returns before any hook is called. A list of unusable ids is different: it
    // still opens Steam, as the cycle cases show.
    ProvisioningHooks untouchable;
    untouchable.findGame = []() -> Result<std::string> {
        ADD_FAILURE() << "looked for the game";
        return Failure{"unexpected"};
    };
    EXPECT_TRUE(ensureMods({}, untouchable).ok());

    ProvisioningHooks noGame;
    noGame.findGame = []() -> Result<std::string> {
        return Failure{"DayZ не найдена. Укажите путь к DayZ_x64.exe в настройках",
                       ErrorKind::notFound};
    };
    noGame.findLibrary = [](const std::filesystem::path&) -> Result<std::filesystem::path> {
        ADD_FAILURE() << "looked for the library";
        return Failure{"unexpected"};
    };
    Status status = ensureMods({{"1001", "Alpha"}}, noGame);
    // The failure from findGame is passed on as it is, text and kind, and the library is not
    // looked for.
    EXPECT_EQ(status.error(), "DayZ не найдена. Укажите путь к DayZ_x64.exe в настройках");
    EXPECT_EQ(status.failure().kind, ErrorKind::notFound);
    EXPECT_EQ(describe(getModProgress()), "inactive");
}

}  // namespace
}  // namespace velmora
