#include "steam/game_process.hpp"

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "fake_steam.hpp"
#include "platform/start_process.hpp"
#include "stand_in.hpp"

namespace velmora {
namespace {

bool within(std::chrono::seconds limit, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A stand-in process bearing the game's name, in another letter case, started as the game
// would be by anyone: the launcher sees it run and stops it.
TEST(GameProcess, IsSeenWhileItRunsAndEndsWhenStopped) {
    testsupport::FakeSteam steam;
    const std::filesystem::path game = steam.root() / "DAYZ_x64.exe";
    std::filesystem::copy_file(testsupport::standInProgram(), game);
    ASSERT_TRUE(platform::startDetached(game, steam.root(), {"--stay", "60"}));
    ASSERT_TRUE(within(std::chrono::seconds(20), [] { return !dayzPIDs().empty(); }));

    EXPECT_TRUE(stopGame());
    EXPECT_TRUE(within(std::chrono::seconds(20), [] { return dayzPIDs().empty(); }));
    // With no game running there is nothing to stop.
    EXPECT_TRUE(stopGame());
}

}  // namespace
}  // namespace velmora
