#include "steam/game_process.hpp"

#include <gtest/gtest.h>

#include "core/utf8.hpp"
#include "fake_steam.hpp"
#include "platform/environment_variables.hpp"
#include "platform/processes.hpp"
#include "platform/start_process.hpp"
#include "stand_in.hpp"
#include "within.hpp"

namespace velmora {
namespace {

// A stand-in process bearing the game's name, in another letter case, started as the game
// would be by anyone: the launcher sees it run and stops it.
TEST(GameProcess, IsSeenWhileItRunsAndEndsWhenStopped) {
    testsupport::FakeSteam steam;
    const std::filesystem::path game = steam.root() / "DAYZ_x64.exe";
    std::filesystem::copy_file(testsupport::standInProgram(), game);
    ASSERT_TRUE(platform::startDetached(game, steam.root(), {"--stay", "60"}));
    ASSERT_TRUE(within(std::chrono::seconds(20), [] { return !dayzPIDs().empty(); }));

    std::vector<std::uint32_t> running = dayzPIDs();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(platform::processOwner(running[0]), platform::ProcessOwner::currentUser);
    // The watch's cheap look at one process agrees with the list.
    EXPECT_TRUE(platform::processRunsAs(running[0], "dayz_X64.EXE"));
    EXPECT_FALSE(platform::processRunsAs(running[0], "DayZ_x64"));
    GameWatch watch;
    EXPECT_TRUE(watch.running());
    EXPECT_FALSE(platform::waitForProcessEnd(running[0], std::chrono::milliseconds(0)));

    EXPECT_TRUE(stopGame());
    // The wait on the game's own process sees it end.
    EXPECT_FALSE(watch.changeFrom(true, std::chrono::seconds(20), std::chrono::seconds(1)));
    EXPECT_TRUE(platform::waitForProcessEnd(running[0], std::chrono::seconds(0)));
    EXPECT_FALSE(platform::processRunsAs(running[0], "DayZ_x64.exe"));
    EXPECT_TRUE(dayzPIDs().empty());
    // With no game running there is nothing to stop.
    EXPECT_TRUE(stopGame());
}

// A game that ends between the look at the list and the stop counts as stopped: its id names
// no process any more, and asking to end it is no failure.
TEST(GameProcess, AProcessThatHasEndedCountsAsStopped) {
    testsupport::FakeSteam steam;
    const std::filesystem::path game = steam.root() / "DayZ_x64.exe";
    const std::filesystem::path record = steam.root() / "started.json";
    std::filesystem::copy_file(testsupport::standInProgram(), game);
    platform::setEnvironmentVariable(testsupport::standInRecordVariable, pathToUtf8(record));
    Status started = platform::startDetached(game, steam.root());
    platform::setEnvironmentVariable(testsupport::standInRecordVariable, std::nullopt);
    ASSERT_TRUE(started);
    std::optional<testsupport::StandInRecord> ran = testsupport::awaitStandInRecord(record);
    ASSERT_TRUE(ran);
    const auto id = static_cast<std::uint32_t>(ran->processId);
    ASSERT_TRUE(within(std::chrono::seconds(20), [&] {
        return platform::processOwner(id) == platform::ProcessOwner::ended;
    }));
    Result<platform::ProcessOwner> ended = platform::terminateOwnProcess(id);
    ASSERT_TRUE(ended) << ended.error();
    EXPECT_EQ(*ended, platform::ProcessOwner::ended);
}

}  // namespace
}  // namespace velmora
