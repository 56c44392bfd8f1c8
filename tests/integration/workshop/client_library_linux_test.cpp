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

// What is no regular file at the library's name beside the game is passed over for the one
// beside the launcher, and refused at once when it is loaded all the same: opening a FIFO would
// wait for a writer that never comes. The Windows library is no stand-in for it.
TEST(SteamClientLibraryOnLinux, OnlyARegularFileIsTakenOrLoaded) {
    struct Case {
        const char* what;
        void (*put)(const std::filesystem::path& library);
        bool loadRefused;  // what stands at the name is loaded all the same, and refused
    };
    const Case cases[] = {
        {"a folder", [](const auto& library) { std::filesystem::create_directories(library); },
         true},
        {"a FIFO", [](const auto& library) { ASSERT_EQ(mkfifo(library.c_str(), 0600), 0); }, true},
        {"only the Windows library",
         [](const auto& library) {
             std::ofstream(library.parent_path() / "steam_api64.dll") << "MZ";
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeGame game;
        std::filesystem::path launcher = game.folder().parent_path() / "launcher";
        std::filesystem::create_directories(launcher);
        std::filesystem::rename(game.library(), launcher / "libsteam_api.so");
        c.put(game.library());

        Result<std::filesystem::path> found = steamClientLibrary({game.executable(), launcher});
        ASSERT_TRUE(found.ok()) << found.error();
        EXPECT_EQ(*found, launcher / "libsteam_api.so");
        Result<std::filesystem::path> alone = steamClientLibrary({game.executable(), {}});
        ASSERT_FALSE(alone.ok());
        EXPECT_EQ(alone.failure().kind, ErrorKind::notFound);

        if (c.loadRefused) {
            Result<WorkshopClient> loaded = WorkshopClient::open(game.library());
            ASSERT_FALSE(loaded.ok());
            EXPECT_EQ(loaded.error(),
                      "Failed to load " + pathToUtf8(game.library()) + ": не обычный файл");
        }
    }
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
