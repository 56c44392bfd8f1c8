/*
 * Loads the fake Steam client library through DynamicLibrary and follows it through lookup, typed
 * calls, a move and unloading. A second test covers load's failures for a file that is absent and
 * one that is no library. Each test has its own FakeGame, whose folder holds the library and its
 * journal.
 */
#include "platform/dynamic_library.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "fake_game.hpp"

namespace velmora::platform {
namespace {

// The fake Steam client library stands in for any library here; on Windows it is loaded
// through the real LoadLibraryW.
TEST(DynamicLibrary, ResolvesExportsAndCallsThemThroughTheirType) {
    FakeGame game;
    game.write(fake_steam_client::Script{.handleFrom = "SteamAPI_SteamUGC_v014"});
    Result<DynamicLibrary> library = DynamicLibrary::load(game.library());
    ASSERT_TRUE(library.ok()) << library.error();

    auto init = library->function<bool()>("SteamAPI_Init");
    auto accessor = library->function<void*()>("SteamAPI_SteamUGC_v014");
    ASSERT_TRUE(init.ok()) << init.error();
    ASSERT_TRUE(accessor.ok()) << accessor.error();
    EXPECT_TRUE((*init)());
    EXPECT_NE((*accessor)(), nullptr);

    Result<DynamicLibrary::Procedure> missing = library->procedure("SteamAPI_NoSuchFunction");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.failure().kind, ErrorKind::notFound);
    EXPECT_FALSE(missing.error().empty());

    // Ownership passes to `moved`, which can still resolve names. The second unload has to be
    // harmless, and a lookup after it gives a failed Result.
    DynamicLibrary moved = std::move(*library);
    EXPECT_TRUE(moved.procedure("SteamAPI_Init").ok());
    moved.unload();
    moved.unload();
    EXPECT_FALSE(moved.procedure("SteamAPI_Init").ok());
    EXPECT_EQ(game.journal().back(), "unload");
}

TEST(DynamicLibrary, FailsWithTheSystemsTextForAMissingOrDamagedFile) {
    FakeGame game;
    // It has the extension of the working library, so what makes it fail is its content.
    std::filesystem::path damaged =
        game.folder() / ("damaged" + game.library().extension().string());
    std::ofstream(damaged, std::ios::binary) << "not a library";
    const std::pair<std::filesystem::path, ErrorKind> cases[] = {
        {game.folder() / "absent.so", ErrorKind::notFound},
        {damaged, ErrorKind::invalidInput},
    };
    for (const auto& [path, kind] : cases) {
        SCOPED_TRACE(path.string());
        Result<DynamicLibrary> library = DynamicLibrary::load(path);
        ASSERT_FALSE(library.ok());
        // The wording differs between systems, so only its presence is checked.
        EXPECT_FALSE(library.error().empty());
        EXPECT_EQ(library.failure().kind, kind);
    }
}

}  // namespace
}  // namespace velmora::platform
