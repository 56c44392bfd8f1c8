// The Linux port's own rules: where Steam is found, when registry.vdf is trusted, how Steam
// is asked to start the game, and how the game's process is recognised under Proton.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <optional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/utf8.hpp"
#include "fake_mods.hpp"
#include "fake_steam.hpp"
#include "launch_fixture.hpp"
#include "platform/environment_variables.hpp"
#include "platform/processes.hpp"
#include "platform/steam_client.hpp"
#include "stand_in.hpp"
#include "steam/game_arguments.hpp"
#include "steam/game_install.hpp"
#include "steam/game_process.hpp"
#include "steam/steam_user.hpp"
#include "within.hpp"

extern char** environ;

namespace velmora {
namespace {

using Command = std::vector<std::string>;

TEST(LinuxSteam, FindsEachLayoutAndHowItStartsGames) {
    const std::tuple<testsupport::SteamLayout, std::string_view, Command> cases[] = {
        {testsupport::SteamLayout::standard, "home/.local/share/Steam", {"steam"}},
        {testsupport::SteamLayout::flatpak,
         "home/.var/app/com.valvesoftware.Steam/.local/share/Steam",
         {"flatpak", "run", "com.valvesoftware.Steam"}},
        {testsupport::SteamLayout::snap, "home/snap/steam/common/.local/share/Steam", {"steam"}},
        {testsupport::SteamLayout::steamDirVariable, "CustomSteam", {"steam"}},
    };
    for (const auto& [layout, folder, command] : cases) {
        testsupport::FakeSteam steam(layout);
        const std::string expected =
            pathToUtf8(std::filesystem::canonical(steam.root()) / pathFromUtf8(folder));
        EXPECT_EQ(pathToUtf8(*steamPath()), expected) << folder;
        EXPECT_EQ(platform::steamLaunchCommand(), command) << folder;
    }
}

TEST(LinuxSteam, TakesTheFirstFolderThatHoldsSteamapps) {
    testsupport::FakeSteam steam;
    auto real = [](const std::filesystem::path& folder) {
        return pathToUtf8(std::filesystem::canonical(folder));
    };
    // $STEAM_DIR comes first, but only when Steam is there.
    std::filesystem::path other = steam.root() / "OtherSteam";
    std::filesystem::create_directories(other);
    platform::setEnvironmentVariable("STEAM_DIR", other.string());
    EXPECT_EQ(pathToUtf8(*steamPath()), real(pathFromUtf8(steam.steamFolder())));
    std::filesystem::create_directories(other / "steamapps");
    EXPECT_EQ(pathToUtf8(*steamPath()), real(other));
    platform::setEnvironmentVariable("STEAM_DIR", std::nullopt);

    steam.forget();
    Result<std::filesystem::path> missing = steamPath();
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(),
              "Steam не найден: нет папки steamapps ни в одной из папок ~/.steam/root, "
              "~/.steam/steam, ~/.local/share/Steam, "
              "~/.var/app/com.valvesoftware.Steam/.local/share/Steam, "
              "~/.var/app/com.valvesoftware.Steam/data/Steam, "
              "~/snap/steam/common/.local/share/Steam");
}

// A process of another user, named as the game is, that stays until it is ended; nothing when
// this test cannot start one (only root may run a program as another user).
class OtherUsersProcess {
  public:
    explicit OtherUsersProcess(const std::filesystem::path& folder) {
        if (geteuid() != 0) {
            return;
        }
        std::filesystem::create_directories(folder);
        std::filesystem::path program = folder / "DayZ_x64.exe";
        std::filesystem::copy_file(testsupport::standInProgram(), program);
        std::filesystem::permissions(folder, std::filesystem::perms::all);
        std::string path = program.string();
        std::string stay = "--stay";
        std::string seconds = "60";
        char* argv[] = {path.data(), stay.data(), seconds.data(), nullptr};
        pid_ = fork();
        if (pid_ == 0) {
            // nobody on Debian; only calls safe after a fork until the exec.
            if (setgid(65534) == 0 && setuid(65534) == 0) {
                execv(argv[0], argv);
            }
            _exit(127);
        }
    }
    ~OtherUsersProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    OtherUsersProcess(const OtherUsersProcess&) = delete;
    OtherUsersProcess& operator=(const OtherUsersProcess&) = delete;

    bool started() const { return pid_ > 0; }
    std::uint32_t id() const { return static_cast<std::uint32_t>(pid_); }
    // Until the child has become the stand-in, its name is still this test's.
    bool runsAsTheGame() const {
        std::vector<std::uint32_t> ids = platform::processIdsNamed("DayZ_x64.exe");
        return std::find(ids.begin(), ids.end(), id()) != ids.end();
    }

  private:
    pid_t pid_ = -1;
};

constexpr const char* needsRoot =
    "starting a process as another user needs root; the rule itself is tested with a table "
    "(GameProcessRule) in both lanes";

TEST(LinuxSteam, TrustsActiveUserOnlyWhileThePlayersSteamProcessRuns) {
    constexpr const char* active = "76561197960287930";  // account 22202
    constexpr const char* fromTheFile = "76561198000000001";
    struct Case {
        const char* what;
        std::uint64_t account;
        std::optional<std::uint64_t> pid;  // nothing: this process's own, which runs
        const char* expected;
    };
    const Case cases[] = {
        {"a live Steam beside it", 22202, std::nullopt, active},
        {"Steam ended and left the file behind", 22202, 2147483646, fromTheFile},
        {"no pid", 22202, 0, fromTheFile},
        // The system's first process is never the player's Steam, whoever runs it.
        {"pid 1", 22202, 1, fromTheFile},
        // An account number beyond 32 bits names no individual account.
        {"an account beyond 32 bits", 18370182875749285893ULL, std::nullopt, fromTheFile},
    };
    for (testsupport::SteamLayout layout :
         {testsupport::SteamLayout::standard, testsupport::SteamLayout::flatpak}) {
        testsupport::FakeSteam steam(layout);
        steam.writeLoginUsers({{fromTheFile, "Ann", "1"}});
        for (const Case& c : cases) {
            steam.setActiveUser(c.account, c.pid);
            EXPECT_EQ(currentSteamID64(), c.expected) << c.what;
        }
        // A damaged file counts as no file.
        steam.writeSteamFile("../../../.steam/registry.vdf", "\"Registry\" { \"HKCU\" {");
        EXPECT_EQ(currentSteamID64(), fromTheFile) << "a damaged file";
    }
}

// Opening a FIFO for reading waits for a writer: in place of one of Steam's files it held
// DetectGame, GetSteamUser or the launch report for good.
TEST(LinuxSteam, AFifoInPlaceOfASteamFileCountsAsNoFileAtOnce) {
    using namespace std::chrono_literals;
    constexpr const char* ann = "76561198000000001";
    const std::tuple<std::string_view, std::function<bool()>> cases[] = {
        {"steamapps/libraryfolders.vdf", [] { return steamLibraries(*steamPath()).size() == 1; }},
        {"config/loginusers.vdf", [] { return getSteamUser().SteamID.empty(); }},
        {"config/avatarcache/76561198000000001.png",
         [&] {
             SteamUser user = getSteamUser();
             return user.SteamID == ann && user.Avatar.empty();
         }},
        {"../../../.steam/registry.vdf", [&] { return currentSteamID64() == ann; }},
    };
    for (const auto& [relative, answersAsWithoutTheFile] : cases) {
        testsupport::FakeSteam steam;
        steam.writeLoginUsers({{ann, "Ann", "1"}});
        steam.setActiveUser(22202);
        steam.writeSteamFile(relative, "");
        const std::filesystem::path fifo =
            (pathFromUtf8(steam.steamFolder()) / pathFromUtf8(relative)).lexically_normal();
        std::filesystem::remove(fifo);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0) << relative;
        auto answer = std::async(std::launch::async, answersAsWithoutTheFile);
        const bool returned = answer.wait_for(20s) == std::future_status::ready;
        if (!returned) {
            // Lets the waiting reader go, so the test can end.
            close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
        }
        ASSERT_TRUE(returned) << relative;
        EXPECT_TRUE(answer.get()) << relative;
    }
}

// Another user on the same machine: their Steam does not name this player's account, their game
// is neither counted nor stopped.
TEST(LinuxSteam, AnotherUsersSteamAndGameAreNotThePlayers) {
    testsupport::FakeSteam steam;
    OtherUsersProcess other(steam.root() / "other");
    if (!other.started()) {
        GTEST_SKIP() << needsRoot;
    }
    ASSERT_TRUE(within(std::chrono::seconds(20), [&] { return other.runsAsTheGame(); }));
    EXPECT_EQ(platform::processOwner(other.id()), platform::ProcessOwner::otherUser);

    steam.writeLoginUsers({{"76561198000000001", "Ann", "1"}});
    steam.setActiveUser(22202, other.id());
    EXPECT_EQ(currentSteamID64(), "76561198000000001");

    std::vector<std::uint32_t> ids = dayzPIDs();
    EXPECT_EQ(std::find(ids.begin(), ids.end(), other.id()), ids.end());
    EXPECT_TRUE(stopGame());
    EXPECT_EQ(*platform::terminateOwnProcess(other.id()), platform::ProcessOwner::otherUser);
    EXPECT_TRUE(other.runsAsTheGame()) << "another user's game is never ended";
}

// Under Proton the game's process may bear another name while its command line starts with
// the Windows path of DayZ_x64.exe.
TEST(LinuxSteam, RecognisesTheGameByTheFirstWordOfItsCommandLine) {
    std::string program = testsupport::standInProgram().string();
    std::string windowsName = "Z:\\games\\DayZ\\DAYZ_X64.EXE";
    std::string stay = "--stay";
    std::string seconds = "60";
    char* argv[] = {windowsName.data(), stay.data(), seconds.data(), nullptr};
    // Until the child has replaced itself with the stand-in, its command line is still this
    // test's; the record the stand-in writes says that it has.
    testsupport::FakeSteam scratch;
    const std::filesystem::path record = scratch.root() / "started.json";
    platform::setEnvironmentVariable(testsupport::standInRecordVariable, pathToUtf8(record));
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ);
    platform::setEnvironmentVariable(testsupport::standInRecordVariable, std::nullopt);
    ASSERT_EQ(spawned, 0);
    const auto id = static_cast<std::uint32_t>(child);
    ASSERT_TRUE(testsupport::awaitStandInRecord(record));

    std::vector<std::uint32_t> ids = dayzPIDs();
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end());
    EXPECT_TRUE(stopGame());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ids = dayzPIDs();
    EXPECT_EQ(std::find(ids.begin(), ids.end(), id), ids.end());
}

TEST(LinuxSteam, NeverSignalsAProcessGroupOrEveryProcess) {
    for (std::uint32_t id : {0u, 0xFFFFFFFFu, 0x80000000u}) {
        EXPECT_EQ(*platform::terminateOwnProcess(id), platform::ProcessOwner::ended) << id;
        EXPECT_EQ(platform::processOwner(id), platform::ProcessOwner::ended) << id;
    }
}

class FlatpakLaunch : public LaunchTest {
  protected:
    FlatpakLaunch() : LaunchTest(testsupport::SteamLayout::flatpak) {}
};

TEST_F(FlatpakLaunch, GoesThroughFlatpak) {
    ASSERT_TRUE(launch("Nick"));
    std::optional<testsupport::StandInRecord> started = testsupport::awaitStandInRecord(record);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->program, "flatpak");
    EXPECT_EQ(started->arguments, (Command{"run", "com.valvesoftware.Steam", "-applaunch", "221100",
                                           "-connect=127.0.0.1", "-port=2302", "-nolauncher",
                                           "-world=empty", "-name=Nick"}));
}

// Steam drops a command line over about 1000 bytes without a word.
TEST_F(LaunchTest, LongModListsGetCompactLinkNamesToStayUnderSteamsLimit) {
    std::vector<ModInfo> mods = testsupport::manyMods(60);
    for (const ModInfo& mod : mods) {
        steam.addWorkshopItem(steam.steamFolder(), mod.ID);
    }
    ASSERT_TRUE(launch("Nick", mods));
    std::optional<testsupport::StandInRecord> started = testsupport::awaitStandInRecord(record);
    ASSERT_TRUE(started);
    EXPECT_TRUE(started->arguments[2].starts_with("-mod=@x2qxvk;@x2qxvl;"))
        << started->arguments[2];
    EXPECT_LT(commandLineBytes(started->arguments), steamArgumentLimit);
    EXPECT_TRUE(std::filesystem::exists(pathFromUtf8(gameFolder) / "@x2qxvk" / "meta.cpp"));
}

TEST_F(LaunchTest, ACommandLineTooLongEvenSoFailsBeforeAnythingIsDownloadedOrLinked) {
    bool provisioned = false;
    steps.ensureMods = [&](const std::vector<ModInfo>&, const std::vector<std::string>&) {
        provisioned = true;
        return Status{};
    };
    Status failed = launch("Nick", testsupport::manyMods(110));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(),
              "Командная строка для Steam слишком длинная: 968 байт, а Steam принимает меньше "
              "900. Сократите параметры запуска в настройках или выберите сервер с меньшим "
              "числом модов");
    EXPECT_FALSE(provisioned);
    EXPECT_FALSE(testsupport::readStandInRecord(record));
    using Entries = std::filesystem::directory_iterator;
    EXPECT_EQ(std::distance(Entries(pathFromUtf8(gameFolder)), Entries()), 1) << "nothing linked";

    settings.Params = std::string(900, 'x');
    EXPECT_TRUE(launch("Nick").error().ends_with("Сократите параметры запуска в настройках"));
    settings.Params.clear();
    EXPECT_TRUE(
        launch(std::string(900, 'n')).error().starts_with("Ник слишком длинный (символов: 900)"));
}

// An empty or relative PATH element names the working folder, which is the game folder when
// Steam is started: a program called steam lying there must never be the one started.
TEST_F(LaunchTest, SteamIsFoundOnPathBeforeTheWorkingFolderChanges) {
    const std::filesystem::path planted = pathFromUtf8(gameFolder) / "steam";
    std::filesystem::copy_file(testsupport::standInProgram(), planted);
    const std::filesystem::path bin = steam.root() / "bin";
    for (std::string path : {std::string(":"), std::string("::."), std::string(".:bin")}) {
        platform::setEnvironmentVariable("PATH", path);
        EXPECT_EQ(launch("Nick").error(),
                  "Не удалось запустить Steam: программа steam не найдена ни в одной папке из PATH")
            << path;
        EXPECT_FALSE(testsupport::readStandInRecord(record)) << path;
    }
    platform::setEnvironmentVariable("PATH", "::" + bin.string() + ":.");
    ASSERT_TRUE(launch("Nick"));
    std::optional<testsupport::StandInRecord> started = testsupport::awaitStandInRecord(record);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->arguments[0], "-applaunch");
}

// Steam starts its own copy of the game, so the mods are linked into that copy, and a settings'
// path to another one is not silently passed over.
TEST_F(LaunchTest, LinksGoWhereSteamStartsTheGameAndAnotherCopyInTheSettingsIsNamed) {
    steam.addWorkshopItem(steam.steamFolder(), "1");
    const std::string outside = steam.addLibrary("Outside");
    const std::string outsideExe = steam.installGame(outside);
    const std::vector<ModInfo> mods = {{"1", "CF"}};

    settings.GamePath = outsideExe;
    Status refused = launch("Nick", mods);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Steam запускает DayZ из своей библиотеки («" + exe +
                                   "»), а в настройках указана другая копия («" + outsideExe +
                                   "»). Очистите путь к игре в настройках или укажите в нём "
                                   "копию из библиотеки Steam");
    EXPECT_FALSE(testsupport::readStandInRecord(record));
    EXPECT_FALSE(
        std::filesystem::exists(pathFromUtf8(outside) / "steamapps" / "common" / "DayZ" / "@CF"));

    // The same copy by another path is the same copy.
    settings.GamePath = pathToUtf8(std::filesystem::path(steam.root()) / "home" / ".steam" /
                                   "root" / "steamapps" / "common" / "DayZ" / "DayZ_x64.exe");
    ASSERT_TRUE(launch("Nick", mods));
    EXPECT_TRUE(std::filesystem::exists(pathFromUtf8(gameFolder) / "@CF" / "meta.cpp"));

    // No copy in Steam's libraries at all.
    std::filesystem::remove(pathFromUtf8(exe));
    settings.GamePath = outsideExe;
    EXPECT_EQ(launch("Nick", mods).error(),
              "Steam запускает DayZ только из своих библиотек, а в них игры нет; копию из "
              "настроек («" +
                  outsideExe + "») он не запустит. Установите DayZ через Steam");
}

}  // namespace
}  // namespace velmora
