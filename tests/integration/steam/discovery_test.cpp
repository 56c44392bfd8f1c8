#include <fstream>

#include <gtest/gtest.h>

#include "app/config.hpp"
#include "core/utf8.hpp"
#include "fake_steam.hpp"
#include "steam/game_install.hpp"
#include "temporary_app_data.hpp"

namespace velmora {
namespace {

// Paths as the launcher writes them on this system.
std::string systemPath(std::string path) {
    if constexpr (std::filesystem::path::preferred_separator == '\\') {
        std::replace(path.begin(), path.end(), '/', '\\');
    }
    return path;
}

void writeFile(const std::filesystem::path& file, std::string_view content) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

class Discovery : public ::testing::Test {
  protected:
    void useGamePath(const std::string& path) {
        ASSERT_TRUE(saveConfig({"Survivor", path, ""}).ok());
    }

    testsupport::TemporaryAppData appData;
    testsupport::FakeSteam steam;
};

TEST_F(Discovery, TheSettingsGamePathWinsWhenItNamesAFile) {
    std::string battlEye = pathToUtf8(steam.root() / "Game" / "DayZ_BE.exe");
    writeFile(pathFromUtf8(battlEye), "MZ");
    steam.installGame(steam.steamFolder());
    useGamePath(battlEye);
    EXPECT_EQ(*findDayZExe(), battlEye);

    // Nothing of Steam is read then: it may be missing altogether.
    steam.forget();
    EXPECT_EQ(*findDayZExe(), battlEye);

    // A folder, or nothing, in its place is passed over without a message.
    useGamePath(pathToUtf8(steam.root() / "Game"));
    EXPECT_FALSE(findDayZExe());
}

TEST_F(Discovery, SearchesTheLibrariesInOrderForManifestAndExecutable) {
    std::string first = steam.addLibrary("First");
    std::string second = steam.addLibrary("Second");
    steam.installGame(first, /*manifest=*/true, /*executable=*/false);
    std::string exe = steam.installGame(second);
    steam.writeLibraryFolders({steam.steamFolder(), first, second});
    useGamePath(pathToUtf8(steam.root() / "Game"));  // a folder: ignored

    EXPECT_EQ(steamLibraries(steam.steamFolder()),
              (std::vector<std::string>{steam.steamFolder(), steam.steamFolder(), first, second}));
    EXPECT_EQ(*findDayZExe(), exe);
    EXPECT_EQ(exe, joinPath(second, {"steamapps", "common", "DayZ", "DayZ_x64.exe"}));

    // The executable without its manifest does not count either.
    std::string third = steam.addLibrary("Third");
    steam.installGame(third, /*manifest=*/false);
    steam.writeLibraryFolders({third, second});
    EXPECT_EQ(*findDayZExe(), exe);
}

TEST_F(Discovery, ReadsTheOldFormOfTheLibraryFile) {
    std::string library = steam.addLibrary("Old");
    std::string exe = steam.installGame(library);
    steam.writeOldLibraryFolders({library});
    EXPECT_EQ(*findDayZExe(), exe);
}

TEST_F(Discovery, UndoesDoubledBackslashesAndUsesTheSystemsSeparators) {
    // Each backslash of a value is written twice; three in the file become two, four stay two.
    steam.writeSteamFile("steamapps/libraryfolders.vdf",
                         R"("libraryfolders" { "0" { "path" "D:\\SteamLibrary" }
                              "1" { "path" "E:\\\odd" } "2" { "path" "F:\\\\four" }
                              "3" { "path" "/mnt/games/Steam Library" } })");
    EXPECT_EQ(steamLibraries(steam.steamFolder()),
              (std::vector<std::string>{steam.steamFolder(), "D:\\SteamLibrary", "E:\\\\odd",
                                        "F:\\\\four", systemPath("/mnt/games/Steam Library")}));
}

TEST_F(Discovery, AnUnreadableOrDamagedLibraryFileLeavesTheSteamFolder) {
    std::string library = steam.addLibrary("Elsewhere");
    steam.installGame(library);
    EXPECT_EQ(steamLibraries(steam.steamFolder()), std::vector<std::string>{steam.steamFolder()});
    EXPECT_EQ(findDayZExe().error(), "DayZ не найдена. Укажите путь к DayZ_x64.exe в настройках");

    const std::string damaged[] = {
        std::string("\0\xFF\"path\"\0\"x", 10),
        "\"path\"" + std::string(1 << 20, '\t'),
        std::string(steamFileLimit + 1, '"'),
    };
    for (const std::string& text : damaged) {
        steam.writeSteamFile("steamapps/libraryfolders.vdf", text);
        EXPECT_EQ(steamLibraries(steam.steamFolder()).front(), steam.steamFolder());
        EXPECT_FALSE(findDayZExe());
    }
}

TEST_F(Discovery, AGameFolderThatIsAFileIsNoGame) {
    steam.writeSteamFile("steamapps/appmanifest_221100.acf", "\"AppState\" {}");
    steam.writeSteamFile("steamapps/common/DayZ", "not a folder");
    EXPECT_EQ(findDayZExe().error(), "DayZ не найдена. Укажите путь к DayZ_x64.exe в настройках");
}

TEST_F(Discovery, WithoutSteamTheSteamErrorIsTheAnswer) {
    steam.forget();
    Result<std::string> exe = findDayZExe();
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
    for (const auto& [exe, expected] : cases) {
        EXPECT_EQ(workshopDir(systemPath(exe)), systemPath(expected)) << exe;
    }
}

}  // namespace
}  // namespace velmora
