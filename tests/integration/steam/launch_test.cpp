#include "core/text.hpp"
#include "launch_fixture.hpp"
#include "wine.hpp"

namespace velmora {
namespace {

using Arguments = std::vector<std::string>;

TEST_F(LaunchTest, StartsTheGameInItsFolderWithTheArgumentList) {
    ASSERT_TRUE(saveConfig({"Настройки", "", "  -window   -nosplash "}).ok());
    int reports = 0;
    steps.startReport = [&] { ++reports; };
    ASSERT_TRUE(launch(""));
    std::optional<testsupport::StandInRecord> started = testsupport::awaitStandInRecord(record);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->program, throughSteam ? "steam" : "DayZ_x64.exe");
    EXPECT_EQ(started->arguments,
              received({"-connect=127.0.0.1", "-port=2302", "-nolauncher", "-world=empty",
                        "-name=Настройки", "-window", "-nosplash"}));
    EXPECT_EQ(started->workingFolder, realGameFolder());
    EXPECT_EQ(reports, 1);
}

TEST_F(LaunchTest, EveryArgumentArrivesWhole) {
    ASSERT_TRUE(
        saveConfig({"", "", "-profiles=\"C:\\My Profiles\\\" \\\\server\\share\\ -x=\"\""}).ok());
    const std::string nick = "Иван \"Грозный\" \\\\\" \\";
    ASSERT_TRUE(launch(nick));
    std::optional<testsupport::StandInRecord> started = testsupport::awaitStandInRecord(record);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->arguments, received({"-connect=127.0.0.1", "-port=2302", "-nolauncher",
                                            "-world=empty", "-name=" + nick, "-profiles=\"C:\\My",
                                            "Profiles\\\"", "\\\\server\\share\\", "-x=\"\""}));
}

TEST_F(LaunchTest, WithoutANickTheSettingsOneElseSurvivor) {
    ASSERT_TRUE(launch(""));
    std::optional<testsupport::StandInRecord> started = testsupport::awaitStandInRecord(record);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->arguments.back(), "-name=Survivor");
}

TEST_F(LaunchTest, BattlEyeStartsInTheGamesPlaceWhereTheLauncherStartsTheGame) {
    std::filesystem::copy_file(testsupport::standInProgram(),
                               pathFromUtf8(joinPath(gameFolder, {"DayZ_BE.exe"})));
    ASSERT_TRUE(launch("Nick"));
    std::optional<testsupport::StandInRecord> started = testsupport::awaitStandInRecord(record);
    ASSERT_TRUE(started);
    // Under Proton, DayZ_BE.exe is Steam's business.
    EXPECT_EQ(started->program, throughSteam ? "steam" : "DayZ_BE.exe");
    EXPECT_EQ(started->workingFolder, realGameFolder());
}

TEST_F(LaunchTest, ModsAreProvisionedThenLinkedAndNamedFirst) {
    steam.addWorkshopItem(steam.steamFolder(), "1559212036");
    std::vector<std::vector<ModInfo>> provisioned;
    steps.ensureMods = [&](const std::vector<ModInfo>& mods) {
        provisioned.push_back(mods);
        return Status{};
    };
    const std::vector<ModInfo> mods = {{"1559212036", "Community Framework"}};
    ASSERT_TRUE(launch("Nick", mods));
    ASSERT_EQ(provisioned.size(), 1u);
    EXPECT_EQ(provisioned[0][0].ID, "1559212036");
    std::optional<testsupport::StandInRecord> started = testsupport::awaitStandInRecord(record);
    ASSERT_TRUE(started);
    Arguments game(started->arguments.end() - 5, started->arguments.end());
    std::string mod = started->arguments[started->arguments.size() - 6];
    if (testsupport::runsUnderWine()) {
        // No junctions under Wine: the mod is named by its Workshop folder.
        EXPECT_EQ(mod, "-mod=" + joinPath(workshopDir(exe), {"1559212036"}));
    } else {
        EXPECT_EQ(mod, "-mod=@CommunityFramework");
    }
    EXPECT_EQ(game, (Arguments{"-connect=127.0.0.1", "-port=2302", "-nolauncher", "-world=empty",
                               "-name=Nick"}));
}

TEST_F(LaunchTest, WithoutModsNothingIsProvisionedOrLinked) {
    bool provisioned = false;
    steps.ensureMods = [&](const std::vector<ModInfo>&) {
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
    steps.ensureMods = [&](const std::vector<ModInfo>&) -> Status {
        provisioned = true;
        return Failure{"Steam не запущен — открой Steam и войди в аккаунт", ErrorKind::refused};
    };

    EXPECT_EQ(launch("Nick", {{"1", "CF"}}).error(),
              "Steam не запущен — открой Steam и войди в аккаунт");
    EXPECT_TRUE(provisioned);

    provisioned = false;
    Status refused = launch("Nick", {{"1", "CF"}, {"..\\..\\Windows", "Evil"}});
    EXPECT_EQ(refused.error(),
              "Мод «Evil» нельзя подключить: его идентификатор «..\\..\\Windows» не может быть "
              "именем папки");
    EXPECT_FALSE(provisioned) << "refused before any download";

    std::filesystem::remove(pathFromUtf8(exe));
    EXPECT_EQ(launch("Nick").error(), "DayZ не найдена. Укажите путь к DayZ_x64.exe в настройках");

    EXPECT_EQ(reports, 0);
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
        EXPECT_TRUE(failed.error().starts_with("Не удалось запустить Steam (steam): "))
            << failed.error();
        EXPECT_EQ(failed.failure().kind, ErrorKind::notFound);
    }
    EXPECT_FALSE(failed.error().empty());
    EXPECT_EQ(reports, 0);
}

}  // namespace
}  // namespace velmora
