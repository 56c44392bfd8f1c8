#include <fstream>

#include "core/text.hpp"
#include "launch_fixture.hpp"
#include "wine.hpp"

namespace velmora {
namespace {

using Arguments = std::vector<std::string>;

TEST_F(LaunchTest, StartsTheGameInItsFolderWithTheArgumentList) {
    settings = {"Settings", "", "  -window   -nosplash "};
    int reports = 0;
    steps.startReport = [&] { ++reports; };
    ASSERT_TRUE(launch(""));
    std::optional<testsupport::StandInRecord> started = testsupport::awaitStandInRecord(record);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->program, throughSteam ? "steam" : "DayZ_x64.exe");
    EXPECT_EQ(started->arguments,
              received({"-connect=127.0.0.1", "-port=2302", "-nolauncher", "-world=empty",
                        "-name=Settings", "-window", "-nosplash"}));
    EXPECT_EQ(started->workingFolder, realGameFolder());
    EXPECT_EQ(reports, 1);
}

// The player's own parameters are theirs, quotes and backslashes included; a nick with a blank
// stays one argument.
TEST_F(LaunchTest, EveryArgumentArrivesWhole) {
    settings.Params = "-profiles=\"C:\\My Profiles\\\" \\\\server\\share\\ -x=\"\" Иван";
    const std::string nick = "[VLM] Ranger";
    ASSERT_TRUE(launch(nick));
    std::optional<testsupport::StandInRecord> started = testsupport::awaitStandInRecord(record);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->arguments,
              received({"-connect=127.0.0.1", "-port=2302", "-nolauncher", "-world=empty",
                        "-name=" + nick, "-profiles=\"C:\\My", "Profiles\\\"",
                        "\\\\server\\share\\", "-x=\"\"", "Иван"}));
}

TEST_F(LaunchTest, WithoutANickTheSettingsOneElseSurvivor) {
    ASSERT_TRUE(launch(""));
    std::optional<testsupport::StandInRecord> started = testsupport::awaitStandInRecord(record);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->arguments.back(), "-name=Survivor");
}

TEST_F(LaunchTest, BattlEyeStartsInTheGamesPlaceWhereTheLauncherStartsTheGame) {
    std::filesystem::copy_file(testsupport::standInProgram(),
                               pathFromUtf8(gameFolder) / "DayZ_BE.exe");
    ASSERT_TRUE(launch("Nick"));
    std::optional<testsupport::StandInRecord> started = testsupport::awaitStandInRecord(record);
    ASSERT_TRUE(started);
    // Under Proton, DayZ_BE.exe is Steam's business.
    EXPECT_EQ(started->program, throughSteam ? "steam" : "DayZ_BE.exe");
    EXPECT_EQ(started->workingFolder, realGameFolder());
}

// The same Workshop item listed twice, once with leading zeros, is one mod: provisioned, linked
// and named once, by its canonical id and its first name.
TEST_F(LaunchTest, ModsAreProvisionedOnceThenLinkedAndNamedFirst) {
    steam.addWorkshopItem(steam.steamFolder(), "1559212036");
    std::vector<std::vector<ModInfo>> provisioned;
    steps.ensureMods = [&](const std::vector<ModInfo>& mods, const std::vector<std::string>&) {
        provisioned.push_back(mods);
        return Status{};
    };
    const std::vector<ModInfo> mods = {{"01559212036", "Community Framework"},
                                       {"1559212036", "CF"}};
    ASSERT_TRUE(launch("Nick", mods));
    ASSERT_EQ(provisioned.size(), 1u);
    ASSERT_EQ(provisioned[0].size(), 1u);
    EXPECT_EQ(provisioned[0][0].ID, "1559212036");
    EXPECT_EQ(provisioned[0][0].Name, "Community Framework");
    std::optional<testsupport::StandInRecord> started = testsupport::awaitStandInRecord(record);
    ASSERT_TRUE(started);
    Arguments game(started->arguments.end() - 5, started->arguments.end());
    std::string mod = started->arguments[started->arguments.size() - 6];
    if (testsupport::runsUnderWine()) {
        // No junctions under Wine: the mod is named by its Workshop folder.
        EXPECT_EQ(mod, "-mod=" + workshopFolder("1559212036"));
    } else {
        EXPECT_EQ(mod, "-mod=@CommunityFramework");
    }
    EXPECT_EQ(game, (Arguments{"-connect=127.0.0.1", "-port=2302", "-nolauncher", "-world=empty",
                               "-name=Nick"}));
}

TEST_F(LaunchTest, WithoutModsNothingIsProvisionedOrLinked) {
    bool provisioned = false;
    steps.ensureMods = [&](const std::vector<ModInfo>&, const std::vector<std::string>&) {
        provisioned = true;
        return Status{};
    };
    ASSERT_TRUE(launch("Nick"));
    EXPECT_FALSE(provisioned);
    std::optional<testsupport::StandInRecord> started = testsupport::awaitStandInRecord(record);
    ASSERT_TRUE(started);
    EXPECT_FALSE(started->arguments.empty() ||
                 std::any_of(started->arguments.begin(), started->arguments.end(),
                             [](const std::string& a) { return a.starts_with("-mod="); }));
}

// Every way a launch can fail: its error is the call's, nothing starts and nothing is reported.
TEST_F(LaunchTest, AFailedLaunchStartsNothingAndReportsNothing) {
    int reports = 0;
    steps.startReport = [&] { ++reports; };
    bool provisioned = false;
    steps.ensureMods = [&](const std::vector<ModInfo>&, const std::vector<std::string>&) -> Status {
        provisioned = true;
        return Failure{"Steam не запущен — открой Steam и войди в аккаунт", ErrorKind::refused};
    };

    EXPECT_EQ(launch("Nick", {{"1", "CF"}}).error(),
              "Steam не запущен — открой Steam и войди в аккаунт");
    EXPECT_TRUE(provisioned);

    provisioned = false;
    Status refused = launch("Nick", {{"1", "CF"}, {"..\\..\\Windows", "Evil"}});
    EXPECT_EQ(refused.error(),
              "Мод «Evil» нельзя подключить: его идентификатор «..\\..\\Windows» — не номер мода "
              "в Steam Workshop");
    EXPECT_FALSE(provisioned) << "refused before any download";

    std::filesystem::remove(pathFromUtf8(exe));
    EXPECT_EQ(launch("Nick").error(), "DayZ не найдена. Укажите путь к DayZ_x64.exe в настройках");

    EXPECT_EQ(reports, 0);
    EXPECT_FALSE(testsupport::readStandInRecord(record));
}

// Host, port, nick and mod ids reach Steam's command line, which Steam for Linux may split at
// blanks: whatever could add an argument of its own is refused, naming the field, before a
// download, a link or a start.
TEST_F(LaunchTest, HostileInputsAreRefusedBeforeAnythingIsDownloadedLinkedOrStarted) {
    steam.addWorkshopItem(steam.steamFolder(), "1");
    bool provisioned = false;
    steps.ensureMods = [&](const std::vector<ModInfo>&, const std::vector<std::string>&) {
        provisioned = true;
        return Status{};
    };
    struct Case {
        LaunchRequest request;
        std::string starts;
    };
    const std::vector<ModInfo> fine = {{"1", "CF"}};
    const Case cases[] = {
        {{"198.51.100.1 -connect=203.0.113.66", 2302, "Nick", fine}, "Адрес сервера «"},
        {{"127.0.0.1", 0, "Nick", fine}, "Порт сервера 0 "},
        {{"127.0.0.1", 2302, "Bob -name=Admin", fine}, "Ник «Bob -name=Admin» не подходит"},
        {{"127.0.0.1", 2302, "Nick", {{"1", "CF"}, {"x -connect=6.6.6.6", "X"}}},
         "Мод «X» нельзя подключить"},
    };
    for (const Case& c : cases) {
        Status refused = launchGame(c.request, settings, steps);
        ASSERT_FALSE(refused) << c.starts;
        EXPECT_TRUE(refused.error().starts_with(c.starts)) << refused.error();
        EXPECT_EQ(refused.failure().kind, ErrorKind::invalidInput);
    }
    EXPECT_FALSE(provisioned);
    EXPECT_FALSE(testsupport::readStandInRecord(record));
    using Entries = std::filesystem::directory_iterator;
    EXPECT_EQ(std::distance(Entries(pathFromUtf8(gameFolder)), Entries()), 1) << "nothing linked";
}

// A mod whose Workshop folder is missing after provisioning would be a dangling link and a
// launch reported as successful.
TEST_F(LaunchTest, AModWithoutItsWorkshopFolderAfterProvisioningIsRefused) {
    steam.addWorkshopItem(steam.steamFolder(), "1");
    int reports = 0;
    steps.startReport = [&] { ++reports; };
    steps.ensureMods = [](const std::vector<ModInfo>&, const std::vector<std::string>&) {
        return Status{};
    };
    Status refused = launch("Nick", {{"1", "CF"}, {"2", "Trader"}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Мод «Trader» (2) не загружен: нет его папки «" +
                                   workshopFolder("2") +
                                   "». Проверьте, что мод есть в Steam Workshop и Steam может "
                                   "его скачать");
    EXPECT_FALSE(testsupport::readStandInRecord(record));
    EXPECT_EQ(reports, 0);
    using Entries = std::filesystem::directory_iterator;
    EXPECT_EQ(std::distance(Entries(pathFromUtf8(gameFolder)), Entries()), 1) << "nothing linked";
}

// A mod that cannot be linked is named by its Workshop folder, unless that path would not stay
// one entry of "-mod=": then the launch says the link could not be made, and where, instead of
// starting the game without the mod (or, where Steam starts it, blaming the launch parameters).
TEST_F(LaunchTest, ALinkThatCannotBeMadeIsNamedWithTheGameFolder) {
    std::filesystem::remove(pathFromUtf8(exe));
    const std::string library = steam.addLibrary("Steam Library");
    exe = steam.installGame(library, true, true,
                            throughSteam ? std::filesystem::path() : testsupport::standInProgram());
    gameFolder = pathToUtf8(pathFromUtf8(exe).parent_path());
    steam.writeLibraryFolders({steam.steamFolder(), library});
    steam.addWorkshopItem(library, "1");
    std::ofstream(pathFromUtf8(gameFolder) / "@CF") << "taken";

    Status failed = launch("Nick", {{"1", "CF"}});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "Не удалось создать ссылку на мод «CF» в папке игры «" + gameFolder +
                                  "»: это имя уже занято папкой или файлом");
    EXPECT_FALSE(testsupport::readStandInRecord(record));
}

TEST_F(LaunchTest, AProgramThatCannotStartFailsWithTheSystemsText) {
    int reports = 0;
    steps.startReport = [&] { ++reports; };
    if (throughSteam) {
        platform::setEnvironmentVariable("PATH", pathToUtf8(steam.root() / "empty"));
    } else {
        // Two bytes are no Windows program.
        steam.installGame(steam.steamFolder());
    }
    Status failed = launch("Nick");
    ASSERT_FALSE(failed);
    if (throughSteam) {
        EXPECT_EQ(
            failed.error(),
            "Не удалось запустить Steam: программа steam не найдена ни в одной папке из PATH");
        EXPECT_EQ(failed.failure().kind, ErrorKind::notFound);
    }
    EXPECT_FALSE(failed.error().empty());
    EXPECT_EQ(reports, 0);
}

}  // namespace
}  // namespace velmora
