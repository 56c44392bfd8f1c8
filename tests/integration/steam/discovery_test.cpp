/*
 * Exercises the search for the game's executable against a fake Steam folder on disk, and the
 * derivation of the workshop folder from the executable's path. Each test lays out libraries,
 * manifests and executables, then calls `detect` or `steamLibraries` and compares the path or
 * error. The setting is tried first, then the Steam libraries in their listed order. Expected
 * paths go through `systemPath` or `pathFromUtf8`, so the same cases hold on Windows and Linux.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "core/utf8.hpp"
#include "fake_steam.hpp"
#include "steam/game_install.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<fs::path>;

// Paths as the launcher writes them on this system.
fs::path systemPath(std::string path) {
    // On Windows this turns slashes into backslashes; on Linux it changes nothing.
    return pathFromUtf8(path).make_preferred();
}

void writeFile(const fs::path& file, std::string_view content) {
    // The parent folders are made first, because opening a stream doesn't create them.
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

class Discovery : public ::testing::Test {
  protected:
    // Gives the path as UTF-8 text, so tests can compare it with plain strings, and passes a
    // failure on unchanged with its kind and message.
    Result<std::string> detect() const {
        Result<fs::path> exe = findDayZExe(settings);
        if (!exe) {
            return exe.failure();
        }
        return pathToUtf8(*exe);
    }

    // Must stay above `steamFolder`, which is initialised from it: members are built in the order
    // they are declared.
    testsupport::FakeSteam steam;
    fs::path steamFolder = pathFromUtf8(steam.steamFolder());
    Config settings{"Survivor", "", ""};
};

TEST_F(Discovery, TheSettingsGamePathWinsWhenItNamesAFile) {
    std::string battlEye = pathToUtf8(steam.root() / "Game" / "DayZ_BE.exe");
    writeFile(pathFromUtf8(battlEye), "MZ");
    // Steam has a game of its own here, with another file name, so the result shows which source
    // won.
    steam.installGame(steam.steamFolder());
    settings.GamePath = battlEye;
    EXPECT_EQ(*detect(), battlEye);

    // Nothing of Steam is read then: it may be missing altogether.
    steam.forget();
    EXPECT_EQ(*detect(), battlEye);

    // A folder, or nothing, in its place is passed over without a message.
    settings.GamePath = pathToUtf8(steam.root() / "Game");
    // Steam is still forgotten at this point, so once the folder is passed over there is nothing
    // left to find.
    EXPECT_FALSE(detect());
}

TEST_F(Discovery, SearchesTheLibrariesInOrderForManifestAndExecutable) {
    std::string first = steam.addLibrary("First");
    std::string second = steam.addLibrary("Second");
    // A manifest alone: the search must go past this library to the second, which has both files.
    steam.installGame(first, /*manifest=*/true, /*executable=*/false);
    std::string exe = steam.installGame(second);
    steam.writeLibraryFolders({steam.steamFolder(), first, second});
    settings.GamePath = pathToUtf8(steam.root() / "Game");  // a folder: ignored

    // The Steam folder appears twice, once for itself and once because the file lists it too;
    // duplicates are kept.
    EXPECT_EQ(steamLibraries(steamFolder),
              (Paths{steamFolder, steamFolder, pathFromUtf8(first), pathFromUtf8(second)}));
    EXPECT_EQ(*detect(), exe);
    EXPECT_EQ(pathFromUtf8(exe),
              pathFromUtf8(second) / "steamapps" / "common" / "DayZ" / "DayZ_x64.exe");

    // The executable without its manifest does not count either.
    std::string third = steam.addLibrary("Third");
    steam.installGame(third, /*manifest=*/false);
    // The incomplete library is listed first, so a search that ignored manifests would answer with
    // its executable.
    steam.writeLibraryFolders({third, second});
    EXPECT_EQ(*detect(), exe);
}

TEST_F(Discovery, ReadsTheOldFormOfTheLibraryFile) {
    std::string library = steam.addLibrary("Old");
    std::string exe = steam.installGame(library);
    steam.writeOldLibraryFolders({library});
    EXPECT_EQ(*detect(), exe);
}

TEST_F(Discovery, ReadsEscapesAndLeavesRelativeLibrariesOut) {
    // Each backslash of a value is written twice and a quote after a backslash; three
    // backslashes in the file become two, four stay two. A relative path would be taken from
    // wherever the launcher runs.
    const std::string absolute = fs::path::preferred_separator == '\\' ? "C:" : "";
    // In `E:\\\odd` the first two backslashes make one, and the third stays because `\o` is no
    // escape, which leaves two.
    steam.writeSteamFile("steamapps/libraryfolders.vdf",
                         R"("libraryfolders" { "0" { "path" "D:\\SteamLibrary" }
                              "1" { "path" "E:\\\odd" } "2" { "path" "F:\\\\four" }
                              "3" { "path" ")" +
                             absolute + R"(/mnt/games/Steam Library" }
                              "4" { "path" "relative/library" } "5" { "path" "." }
                              "6" { "path" ")" +
                             absolute + R"(/mnt/\"quoted\" \\ library" } })");
    Paths expected{steamFolder};
    // Paths with a drive letter are absolute only on Windows; on Linux they count as relative and
    // are left out like the others.
    if (fs::path::preferred_separator == '\\') {
        expected.insert(expected.end(), {"D:\\SteamLibrary", "E:\\\\odd", "F:\\\\four"});
    }
    expected.push_back(systemPath(absolute + "/mnt/games/Steam Library"));
    expected.push_back(systemPath(absolute + "/mnt/\"quoted\" \\ library"));
    EXPECT_EQ(steamLibraries(steamFolder), expected);
}

// A library whose path holds a quote or a backslash, written as Steam escapes them, is found.
TEST_F(Discovery, FindsTheGameInALibraryWhoseNameSteamEscapes) {
    if (fs::path::preferred_separator == '\\') {
        GTEST_SKIP() << "Windows forbids the quote in folder names; the backslash is the "
                        "separator there, read in the test above";
    }
    std::string library = steam.addLibrary("Games \"DayZ\" \\ here");
    std::string exe = steam.installGame(library);
    steam.writeLibraryFolders({library});
    EXPECT_EQ(*detect(), exe);
}

TEST_F(Discovery, AnUnreadableOrDamagedLibraryFileLeavesTheSteamFolder) {
    std::string library = steam.addLibrary("Elsewhere");
    steam.installGame(library);
    // The game exists in a library that nothing lists, so it stays unfound.
    EXPECT_EQ(steamLibraries(steamFolder), Paths{steamFolder});
    EXPECT_EQ(detect().error(), "DayZ не найдена. Укажите путь к DayZ_x64.exe в настройках");

    const std::string damaged[] = {
        std::string("\0\xFF\"path\"\0\"x", 10),
        "\"path\"" + std::string(1 << 20, '\t'),
        std::string(steamFileLimit + 1, '"'),
    };
    for (const std::string& text : damaged) {
        steam.writeSteamFile("steamapps/libraryfolders.vdf", text);
        // Only the first entry is checked, so what else is read from damaged text is left open;
        // the Steam folder must survive.
        EXPECT_EQ(steamLibraries(steamFolder).front(), steamFolder);
        EXPECT_FALSE(detect());
    }
}

TEST_F(Discovery, AGameFolderThatIsAFileIsNoGame) {
    // The manifest is there, so it is the file in place of the game's folder that makes the search
    // fail.
    steam.writeSteamFile("steamapps/appmanifest_221100.acf", "\"AppState\" {}");
    steam.writeSteamFile("steamapps/common/DayZ", "not a folder");
    EXPECT_EQ(detect().error(), "DayZ не найдена. Укажите путь к DayZ_x64.exe в настройках");
}

TEST_F(Discovery, WithoutSteamTheSteamErrorIsTheAnswer) {
    steam.forget();
    Result<std::string> exe = detect();
    ASSERT_FALSE(exe);
    EXPECT_EQ(exe.failure().kind, ErrorKind::notFound);
    EXPECT_TRUE(exe.error().starts_with("Steam не найден")) << exe.error();
}

TEST(WorkshopDir, IsThreeFoldersUpThenTheWorkshopContent) {
    const std::pair<std::string, std::string> cases[] = {
        {"C:/Steam/steamapps/common/DayZ/DayZ_x64.exe",
         "C:/Steam/steamapps/workshop/content/221100"},
        {"/home/u/.local/share/Steam/steamapps/common/DayZ/DayZ_x64.exe",
         "/home/u/.local/share/Steam/steamapps/workshop/content/221100"},
        {"D:/Games/DayZ/DayZ_x64.exe", "D:/workshop/content/221100"},
        {"D:/Games/./DayZ/../DayZ/DayZ_x64.exe", "D:/workshop/content/221100"},
    };
    // From `D:/Games/DayZ/DayZ_x64.exe`, three steps up pass `DayZ` and `Games` and reach the
    // drive. The last case shows that dots are resolved before counting, or the steps would end
    // inside `Games`.
    for (const auto& [exe, expected] : cases) {
        EXPECT_EQ(workshopDir(systemPath(exe)), systemPath(expected)) << exe;
    }
}

}  // namespace
}  // namespace velmora
