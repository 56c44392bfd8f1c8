// Provisioning as the launcher runs it: through the helper program, in a process of its own,
// against the fake Steam client library made to misbehave. Nothing in this binary loads the
// library itself, so what this process's environment shows is the launcher's alone.

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fake_game.hpp"
#include "platform/environment_variables.hpp"
#include "steam/workshop/client_library.hpp"
#include "steam/workshop/ensure_mods.hpp"
#include "steam/workshop/mod_progress.hpp"

namespace velmora {
namespace {

using fake_steam_client::Script;
using ::testing::AnyOfArray;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::StartsWith;
using namespace std::chrono_literals;

const std::vector<ModInfo> twoMods = {{"1001", "Alpha"}, {"1002", "Bravo"}};

// Hooks for the fake game with the helper that this build made; records each value the
// progress record takes, and lets a test wait for one.
class HelperRun {
  public:
    explicit HelperRun(const FakeGame& game) {
        hooks.findGame = [&game]() -> Result<std::string> { return pathToUtf8(game.executable()); };
        hooks.findLibrary = [](const std::filesystem::path& executable) {
            return steamClientLibrary({executable, {}, false});
        };
        hooks.helper = VELMORA_WORKSHOP_HELPER;
        hooks.published = [this](const ModProgress& progress) {
            std::lock_guard guard(lock_);
            published_.push_back(describe(progress));
            changed_.notify_all();
        };
    }

    std::vector<std::string> published() const {
        std::lock_guard guard(lock_);
        return published_;
    }

    // Whether the record took the value `expected` within a generous time.
    bool awaitPublished(const std::string& expected) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, 60s, [&] {
            return std::find(published_.begin(), published_.end(), expected) != published_.end();
        });
    }

    ProvisioningHooks hooks;

  private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> published_;
};

TEST(ProvisioningThroughTheHelper, ThePageSeesEachCycleAndSteamIsLetGoBeforeItReturns) {
    FakeGame game;
    game.write(Script{.items = {{1001, "0 16@0/0 16@50/100 4"}, {1002, "0 32 32 16@30/40 4"}}});
    HelperRun run(game);

    Status status = ensureMods(twoMods, run.hooks);

    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_THAT(run.published(), ElementsAre("0/2  0%", "0/2 Alpha 0%", "0/2 Alpha 50%",
                                             "1/2 Bravo 75%", "2/2  0%", "inactive"));
    EXPECT_EQ(describe(getModProgress()), "inactive");
    std::vector<std::string> journal = game.journal();
    ASSERT_FALSE(journal.empty());
    // The helper told Steam which game it speaks for; the launcher, and so the Steam it starts
    // and the game, carries nothing of it.
    EXPECT_EQ(journal.front(), "SteamAPI_Init SteamAppId=221100 SteamGameId=221100");
    EXPECT_EQ(platform::environmentVariable("SteamAppId"), std::nullopt);
    EXPECT_EQ(platform::environmentVariable("SteamGameId"), std::nullopt);
    EXPECT_THAT(std::vector(journal.end() - 2, journal.end()),
                ElementsAre("SteamAPI_Shutdown", "unload"));
}

// A library that ends the process it runs in ends only the helper; the launcher says so.
TEST(ProvisioningThroughTheHelper, ALibraryThatEndsItsProcessFailsTheRunWithAMessage) {
    struct Case {
        const char* name;
        fake_steam_client::Fault fault;
        // How the helper ended, as Linux and as Windows tell it.
        std::vector<std::string> ended;
        bool progressShown;
    };
    const Case cases[] = {
        {"exit in SteamAPI_Init", {"SteamAPI_Init", "exit"}, {"код выхода 7"}, false},
        {"abort in SteamAPI_Init",
         {"SteamAPI_Init", "abort"},
         {"сигнал 6 (SIGABRT)", "код выхода 3"},
         false},
        {"crash in the first pass",
         {"SteamAPI_ISteamUGC_GetItemState", "crash"},
         {"сигнал 11 (SIGSEGV)", "код выхода 0xC0000005"},
         true},
        {"crash in a poll cycle",
         {"SteamAPI_RunCallbacks", "crash"},
         {"сигнал 11 (SIGSEGV)", "код выхода 0xC0000005"},
         true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FakeGame game;
        game.write(Script{.items = {{1001, "0 16@1/2 4"}, {1002, "4"}}, .fault = test.fault});
        HelperRun run(game);

        Status status = ensureMods(twoMods, run.hooks);

        ASSERT_FALSE(status.ok());
        std::vector<::testing::Matcher<std::string>> messages;
        for (const std::string& ended : test.ended) {
            messages.push_back("Библиотека Steam остановилась (" + ended +
                               "), моды не загружены. Перезапустите Steam и попробуйте снова");
        }
        EXPECT_THAT(status.error(), AnyOfArray(messages));
        EXPECT_EQ(status.failure().kind, ErrorKind::other);
        EXPECT_THAT(game.journal(), Contains(test.fault.call + " " + test.fault.action));
        std::vector<std::string> published = run.published();
        if (test.progressShown) {
            ASSERT_FALSE(published.empty());
            EXPECT_EQ(published.front(), "0/2  0%");
            EXPECT_EQ(published.back(), "inactive");
        } else {
            EXPECT_TRUE(published.empty());
        }
        EXPECT_EQ(describe(getModProgress()), "inactive");
    }
}

// A call into the library that never returns: the helper is ended once the call has taken the
// limit (60 s for the launcher, a few seconds here), and the player is told which call hung.
TEST(ProvisioningThroughTheHelper, ACallThatNeverReturnsEndsTheHelper) {
    FakeGame game;
    game.write(Script{.items = {{1001, "0 16@1/2 4"}}, .fault = {"SteamAPI_RunCallbacks", "hang"}});
    HelperRun run(game);
    run.hooks.callLimit = 3s;

    Status status = ensureMods({{"1001", "Alpha"}}, run.hooks);

    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(),
              "Библиотека Steam не ответила за 3 с (вызов SteamAPI_RunCallbacks) и остановлена, "
              "моды не загружены. Перезапустите Steam и попробуйте снова");
    EXPECT_EQ(status.failure().kind, ErrorKind::timeout);
    EXPECT_THAT(run.published(), ElementsAre("0/1  0%", "inactive"));
    EXPECT_EQ(game.journal().back(), "SteamAPI_RunCallbacks hang");
}

// Once every mod is in place the outcome is known: the page stops showing progress before the
// helper shuts Steam down, and a library that then hangs costs the limit, not the launch.
TEST(ProvisioningThroughTheHelper, AHangAfterTheModsAreInPlaceDoesNotFailTheLaunch) {
    FakeGame game;
    game.write(Script{.items = {{1001, "0 4"}}, .fault = {"SteamAPI_Shutdown", "hang"}});
    HelperRun run(game);
    run.hooks.callLimit = 3s;
    std::future<Status> running = std::async(std::launch::async, [&] {
        return ensureMods({{"1001", "Alpha"}}, run.hooks);
    });
    auto lastCall = [&game] {
        std::vector<std::string> journal = game.journal();
        return journal.empty() ? std::string() : journal.back();
    };
    // Both loops are bounded by the limit: the helper is ended once it has passed. The launcher
    // may handle the helper's "done" a moment after the helper has gone on into the shutdown.
    while (running.wait_for(10ms) != std::future_status::ready &&
           lastCall() != "SteamAPI_Shutdown hang") {
    }
    ASSERT_EQ(lastCall(), "SteamAPI_Shutdown hang");
    while (running.wait_for(10ms) != std::future_status::ready &&
           describe(getModProgress()) != "inactive") {
    }
    EXPECT_EQ(running.wait_for(0s), std::future_status::timeout)
        << "the record waited for the shutdown";

    Status status = running.get();

    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_THAT(run.published(), ElementsAre("0/1  0%", "1/1  0%", "inactive"));
}

TEST(ProvisioningThroughTheHelper, AModSteamRefusesIsNamed) {
    FakeGame game;
    game.write(Script{.items = {{1001, "4"}, {1002, "0"}}, .refused = {1002}});
    HelperRun run(game);

    Status status = ensureMods(twoMods, run.hooks);

    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(),
              "Steam не загружает мод «Bravo» (1002): его нет в Steam Workshop — возможно, мод "
              "удалён или скрыт. Сообщите администрации сервера");
    EXPECT_EQ(status.failure().kind, ErrorKind::notFound);
    EXPECT_EQ(describe(getModProgress()), "inactive");
}

TEST(ProvisioningThroughTheHelper, CancelEndsTheRunAndTheNextRunStartsAfresh) {
    FakeGame game;
    // Downloading for as long as it is let.
    game.write(Script{.items = {{1001, "0 16@1/2"}}});
    HelperRun run(game);
    std::future<Status> running = std::async(std::launch::async, [&] {
        return ensureMods({{"1001", "Alpha"}}, run.hooks);
    });
    ASSERT_TRUE(run.awaitPublished("0/1 Alpha 50%"));

    cancelProvisioning();

    // The record is reset by the time the cancel returns, and the run has all but returned.
    EXPECT_EQ(describe(getModProgress()), "inactive");
    ASSERT_EQ(running.wait_for(60s), std::future_status::ready);
    Status cancelled = running.get();
    ASSERT_FALSE(cancelled.ok());
    EXPECT_EQ(cancelled.error(), "Загрузка модов отменена");
    EXPECT_EQ(cancelled.failure().kind, ErrorKind::cancelled);
    EXPECT_EQ(run.published().back(), "inactive");

    game.write(Script{.items = {{1001, "0 4"}}});
    EXPECT_TRUE(ensureMods({{"1001", "Alpha"}}, run.hooks).ok());
    // With nothing under way a cancel does nothing, and the next run is not touched by it.
    cancelProvisioning();
    EXPECT_TRUE(ensureMods({{"1001", "Alpha"}}, run.hooks).ok());
}

TEST(ProvisioningThroughTheHelper, AMissingHelperIsNamed) {
    FakeGame game;
    game.write(Script{.items = {{1001, "4"}}});
    HelperRun run(game);
    run.hooks.helper = game.folder() / "velmora-workshop-gone";

    Status status = ensureMods({{"1001", "Alpha"}}, run.hooks);

    ASSERT_FALSE(status.ok());
    EXPECT_THAT(status.error(), StartsWith("Не удалось запустить помощник загрузки модов " +
                                           pathToUtf8(run.hooks.helper) + ": "));
    EXPECT_THAT(status.error(), ::testing::EndsWith(". Переустановите лаунчер"));
    EXPECT_EQ(status.failure().kind, ErrorKind::notFound);
    EXPECT_TRUE(game.journal().empty()) << "the library was loaded";
}

TEST(ProvisioningThroughTheHelper, TouchesNothingWithoutModsAndStopsWhereTheGameIsMissing) {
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
    EXPECT_EQ(status.error(), "DayZ не найдена. Укажите путь к DayZ_x64.exe в настройках");
    EXPECT_EQ(status.failure().kind, ErrorKind::notFound);
    EXPECT_EQ(describe(getModProgress()), "inactive");
}

}  // namespace
}  // namespace velmora
