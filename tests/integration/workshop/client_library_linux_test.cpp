#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/utf8.hpp"
#include "fake_game.hpp"
#include "steam/workshop/client_library.hpp"
#include "steam/workshop/workshop_client.hpp"

namespace velmora {
namespace {

// Under Proton the game folder holds only the Windows library, so the native one is looked for
// beside the game, then beside the launcher.
TEST(SteamClientLibraryOnLinux, IsTakenFromTheGameFolderThenTheLauncherFolder) {
    struct Case {
        const char* name;
        bool inGame;
        bool inLauncher;
        const char* expected;  // "game", "launcher" or "none"
    };
    const Case cases[] = {
        {"beside the game", true, false, "game"},
        {"in both: the game's wins", true, true, "game"},
        {"beside the launcher only", false, true, "launcher"},
        {"nowhere", false, false, "none"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FakeGame game;
        std::filesystem::remove(game.library());
        std::filesystem::path launcher = game.folder().parent_path() / "launcher";
        std::filesystem::create_directories(launcher);
        if (test.inGame) {
            std::ofstream(game.folder() / "libsteam_api.so") << "x";
        }
        if (test.inLauncher) {
            std::ofstream(launcher / "libsteam_api.so") << "x";
        }

        Result<std::filesystem::path> found = steamClientLibrary({game.executable(), launcher});

        if (std::string_view(test.expected) == "none") {
            ASSERT_FALSE(found.ok());
            EXPECT_EQ(found.error(), "libsteam_api.so не найден: его нет ни в папке игры (" +
                                         pathToUtf8(game.folder()) + "), ни в папке лаунчера (" +
                                         pathToUtf8(launcher) + ")");
            EXPECT_EQ(found.failure().kind, ErrorKind::notFound);
        } else {
            ASSERT_TRUE(found.ok()) << found.error();
            EXPECT_EQ(*found,
                      (std::string_view(test.expected) == "game" ? game.folder() : launcher) /
                          "libsteam_api.so");
        }
    }
}

TEST(SteamClientLibraryOnLinux, PassesOverAFolderAndAWindowsLibrary) {
    FakeGame game;
    std::filesystem::remove(game.library());
    std::filesystem::create_directories(game.folder() / "libsteam_api.so");
    std::ofstream(game.folder() / "steam_api64.dll") << "MZ";
    Result<std::filesystem::path> found = steamClientLibrary({game.executable(), {}});
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.failure().kind, ErrorKind::notFound);
}

// Opening a FIFO waits for a writer that never comes: one named libsteam_api.so is passed over
// when the library is chosen, and refused at once when it is loaded all the same.
TEST(SteamClientLibraryOnLinux, OnlyARegularFileIsTakenOrLoaded) {
    FakeGame game;
    std::filesystem::path launcher = game.folder().parent_path() / "launcher";
    std::filesystem::create_directories(launcher);
    std::filesystem::rename(game.library(), launcher / "libsteam_api.so");
    ASSERT_EQ(mkfifo(game.library().c_str(), 0600), 0);

    Result<std::filesystem::path> found = steamClientLibrary({game.executable(), launcher});
    ASSERT_TRUE(found.ok()) << found.error();
    EXPECT_EQ(*found, launcher / "libsteam_api.so");

    Result<WorkshopClient> loaded = WorkshopClient::open(game.library());
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error(),
              "Failed to load " + pathToUtf8(game.library()) + ": not a regular file");
}

TEST(SteamClientLibraryOnLinux, RefusesFlatpakSteamInsteadOfCrashingInIt) {
    FakeGame game;
    Result<std::filesystem::path> found = steamClientLibrary({game.executable(), {}, true});
    ASSERT_FALSE(found.ok());
    EXPECT_NE(found.error().find("Flatpak"), std::string::npos) << found.error();
    EXPECT_EQ(found.failure().kind, ErrorKind::refused);
}

}  // namespace
}  // namespace velmora
