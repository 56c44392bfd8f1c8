/*
 * Checks that steamClientLibrary takes the steam_api64.dll beside the game's executable and
 * reports notFound once that copy is gone, whatever lies in the launcher's folder.
 */
#include <gtest/gtest.h>

#include "fake_game.hpp"
#include "steam/workshop/client_library.hpp"

namespace velmora {
namespace {

TEST(SteamClientLibraryOnWindows, IsTheGamesOwnLibraryOnly) {
    FakeGame game;
    std::filesystem::path launcher = game.folder().parent_path() / "launcher";
    std::filesystem::create_directories(launcher);
    std::filesystem::copy_file(game.library(), launcher / "steam_api64.dll");

    Result<std::filesystem::path> found = steamClientLibrary({game.executable(), launcher});
    ASSERT_TRUE(found.ok()) << found.error();
    EXPECT_EQ(*found, game.folder() / "steam_api64.dll");

    // The launcher's copy stays in place, so the failure below shows that its folder is no
    // fallback.
    std::filesystem::remove(game.library());
    found = steamClientLibrary({game.executable(), launcher});
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error(), "steam_api64.dll не найден рядом с DayZ");
    EXPECT_EQ(found.failure().kind, ErrorKind::notFound);
}

}  // namespace
}  // namespace velmora
