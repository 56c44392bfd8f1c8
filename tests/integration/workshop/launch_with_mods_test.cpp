#include <algorithm>
#include <future>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "app/game_services.hpp"
#include "app/launcher_services.hpp"
#include "cli_outcome.hpp"
#include "fake_game.hpp"
#include "launch_fixture.hpp"
#include "steam/memory_map_notice.hpp"
#include "steam/workshop/ensure_mods.hpp"
#include "steam/workshop/mod_progress.hpp"
#include "test_community.hpp"
#include "wine.hpp"

namespace velmora {
namespace {

using fake_steam_client::Script;
using ::testing::ElementsAre;

// A server with two mods, A and B, joined against the fake Steam with the game installed, the
// fake client library beside the game, the stand-in for the program the launcher starts and
// the loopback community service that receives the launch report.
class LaunchWithMods : public LaunchTest {
  protected:
    void SetUp() override {
        community = testsupport::TestCommunity::open(whyNot);
        if (!community) {
            GTEST_FAIL() << whyNot;
        }
        // The Windows lane's test binaries share one service.
        community->clear();
        settings.siteBaseURL = community->baseUrl();
        settings.caFile = community->caFile();
        fake_steam_client::install(fake_steam_client::Variant::full, pathFromUtf8(gameFolder));
        steam.addWorkshopItem(steam.steamFolder(), "1001");
        steam.addWorkshopItem(steam.steamFolder(), "1002");
        steam.setActiveUser(22202);
    }

    void script(std::map<std::uint64_t, std::string> items) const {
        script(Script{.items = std::move(items)});
    }
    void script(const Script& whole) const {
        fake_steam_client::writeScript(pathFromUtf8(gameFolder), whole);
    }
    std::vector<std::string> journal() const {
        return fake_steam_client::readJournal(pathFromUtf8(gameFolder));
    }

    // The game started once, with both mods linked and named first.
    void expectGameStartedWithBothMods() const {
        std::optional<testsupport::StandInRecord> started = testsupport::awaitStandInRecord(record);
        ASSERT_TRUE(started);
        // Wine makes no junctions, so there the mods are named by their Workshop folders.
        std::string modParam = testsupport::runsUnderWine()
                                   ? "-mod=" + workshopFolder("1001") + ";" + workshopFolder("1002")
                                   : "-mod=@A;@B";
        EXPECT_EQ(started->arguments, received({modParam, "-connect=127.0.0.1", "-port=2302",
                                                "-nolauncher", "-world=empty", "-name=Ann"}));
    }

    void expectOneReport() const {
        std::vector<testsupport::RecordedRequest> reports = community->requests();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].path, "/api/launcher/report");
        EXPECT_TRUE(reports[0].body.ends_with(R"(","steamid":"76561197960287930"})"))
            << reports[0].body;
    }

    const std::vector<ModInfo> mods = {{"1001", "A"}, {"1002", "B"}};
    std::string whyNot;
    std::unique_ptr<testsupport::TestCommunity> community;
    CommunitySettings settings = compiledCommunitySettings();
};

TEST_F(LaunchWithMods, ThePageSeesTheDownloadThenTheGameStartsAndIsReported) {
    script({{1001, "0 16@0/0 16@50/100 4"}, {1002, "0 32 32 16@30/40 4"}});
    AppServices services;
    std::vector<std::string> seenByPage;
    std::vector<std::string> atReturn;
    std::optional<App> app;
    addGameServices(services, settings,
                    [&](const std::vector<ModInfo>& wanted, const std::vector<std::string>&) {
                        // The launcher's own hooks: the helper beside this program, as beside the
                        // launcher.
                        ProvisioningHooks hooks = launcherProvisioningHooks();
                        hooks.published = [&](const ModProgress&) {
                            seenByPage.push_back(describe(app->GetModProgress()));
                        };
                        Status provisioned = ensureMods(wanted, hooks);
                        // Steam must be let go before it is asked to start the game.
                        atReturn = {journal().back(), testsupport::readStandInRecord(record)
                                                          ? "started"
                                                          : "not started"};
                        return provisioned;
                    });
    services.getModProgress = [] { return getModProgress(); };
    app.emplace(services);

    Status launched = app->LaunchGame("127.0.0.1", 2302, "Ann", mods);

    ASSERT_TRUE(launched.ok()) << launched.error();
    EXPECT_THAT(seenByPage, ElementsAre("0/2  0%", "0/2 A 0%", "0/2 A 50%", "1/2 B 75%", "2/2  0%",
                                        "inactive"));
    EXPECT_THAT(atReturn, ElementsAre("unload", "not started"));
    EXPECT_EQ(describe(app->GetModProgress()), "inactive");
    EXPECT_EQ(app->GetServerMarks().LastServer, "127.0.0.1:2302") << "selected at next start";
    expectGameStartedWithBothMods();
    services.finishPendingWork();
    expectOneReport();
}

// The player cancels while the mods download: the launch fails with the cancel's message, the
// game is not started, nothing is linked or reported, and the next launch goes through.
TEST_F(LaunchWithMods, CancelLeavesTheGameUnstartedAndTheNextLaunchWorks) {
    script({{1001, "0 16@1/4"}, {1002, "0 32"}});
    AppServices services = launcherServices(settings);
    App app(services);
    std::future<Status> launching = std::async(
        std::launch::async, [&] { return app.LaunchGame("127.0.0.1", 2302, "Ann", mods); });
    // Watched as the page watches it; bounded, since the download never ends by itself.
    for (int wait = 0; wait < 600 && describe(app.GetModProgress()) != "0/2 A 25%"; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(describe(app.GetModProgress()), "0/2 A 25%");

    app.CancelLaunch();

    EXPECT_EQ(describe(app.GetModProgress()), "inactive");
    Status cancelled = launching.get();
    ASSERT_FALSE(cancelled.ok());
    EXPECT_EQ(cancelled.error(), "Загрузка модов отменена");
    EXPECT_FALSE(testsupport::readStandInRecord(record)) << "the game was started";
    EXPECT_FALSE(std::filesystem::exists(pathFromUtf8(gameFolder) / "@A"));
    services.finishPendingWork();
    EXPECT_TRUE(community->requests().empty()) << "a launch was reported";
    EXPECT_EQ(app.GetServerMarks().LastServer, "") << "a launch that failed is not the last";

    script({{1001, "4"}, {1002, "0 4"}});
    Status launched = app.LaunchGame("127.0.0.1", 2302, "Ann", mods);
    ASSERT_TRUE(launched.ok()) << launched.error();
    expectGameStartedWithBothMods();
    services.finishPendingWork();
    expectOneReport();
}

TEST_F(LaunchWithMods, TheCommandLineShowsTheDownloadWhileTheLauncherWaits) {
    // One pause of the launcher's own 600 ms between the two cycles.
    script({{1001, "0 16@1/2 4"}, {1002, "4"}});
    auto call = [&](std::vector<std::string> command) {
        command.insert(command.begin(), "call");
        if (!community->caFile().empty()) {
            command.insert(command.begin(), {"--ca-file", pathToUtf8(community->caFile())});
        }
        command.insert(command.begin(), {"--site", community->baseUrl()});
        return velmora(command);
    };

    Outcome launched = call({"LaunchGame", R"("127.0.0.1")", "2302", R"("Ann")",
                             R"([{"id":"1001","name":"A"},{"id":"1002","name":"B"}])"});

    ASSERT_EQ(launched.status, 0) << launched.err;
    EXPECT_EQ(launched.out, "null\n");
    // How many of the records the poll (every 200 ms) meets depends on the machine, but the
    // launcher's pause alone keeps it busy for three polls: at least one is shown, in order.
    const std::vector<std::string> records = {
        "Загрузка модов · 0/2", "Загрузка модов · 1/2 · A · 50%", "Загрузка модов · 2/2"};
    // This machine's own memory-map limit may call for the notice; it comes first, once.
    const std::string notice = launchNotice();
    const std::string before = notice.empty() ? "" : notice + "\n";
    ASSERT_TRUE(launched.err.starts_with(before)) << launched.err;
    std::istringstream lines(launched.err.substr(before.size()));
    std::size_t last = 0;
    for (std::string line; std::getline(lines, line);) {
        auto at = std::find(records.begin(), records.end(), line);
        ASSERT_NE(at, records.end()) << line;
        EXPECT_GE(static_cast<std::size_t>(at - records.begin()), last) << line;
        last = static_cast<std::size_t>(at - records.begin()) + 1;
    }
    EXPECT_GT(last, 0u) << "no progress shown";
    std::vector<std::string> calls = journal();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_THAT(std::vector(calls.end() - 2, calls.end()),
                ElementsAre("SteamAPI_Shutdown", "unload"));
    expectGameStartedWithBothMods();
    expectOneReport();

    Outcome progress = call({"GetModProgress"});
    ASSERT_EQ(progress.status, 0) << progress.err;
    EXPECT_EQ(nlohmann::json::parse(progress.out)["active"], false);
}

// The server's own list differs from the manifest's: its mods are downloaded and linked in its
// order, under the manifest's names where the ids match, and a private mod it needs is looked
// for in the game folder.
TEST_F(LaunchWithMods, TheServersOwnListIsDownloadedAndLinkedInItsOrder) {
    steam.addWorkshopItem(steam.steamFolder(), "1003");
    script({{1001, "4"}, {1002, "0 4"}, {1003, "0 16@5/10 4"}});
    AppServices services = launcherServices(settings);
    App app(services);
    const ServerRules rules{
        {{"1002", "server-b"}, {"", "Private"}, {"1003", "C"}, {"1001", "a"}}, {}, ""};

    Status refused = app.LaunchGameWithRules("127.0.0.1", 2302, "Ann", mods, rules);

    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(),
              "Сервер требует мод «Private», которого нет в Steam Workshop, и в папке игры («" +
                  pathToUtf8(pathFromUtf8(gameFolder)) +
                  "») его тоже нет. Получите этот мод у администрации сервера и положите его в "
                  "папку игры");
    EXPECT_TRUE(journal().empty()) << "the library was loaded for a launch that cannot start";

    std::filesystem::create_directory(pathFromUtf8(gameFolder) / "@Private");
    Status launched = app.LaunchGameWithRules("127.0.0.1", 2302, "Ann", mods, rules);

    ASSERT_TRUE(launched.ok()) << launched.error();
    std::vector<std::string> subscribed;
    for (const std::string& line : journal()) {
        if (line.starts_with("SubscribeItem")) {
            subscribed.push_back(line);
        }
    }
    EXPECT_THAT(subscribed, ElementsAre("SubscribeItem 1002", "SubscribeItem 1003"));
    std::optional<testsupport::StandInRecord> started = testsupport::awaitStandInRecord(record);
    ASSERT_TRUE(started);
    // The private mod the player put in the game folder is loaded too, after the Workshop's.
    std::string modParam = testsupport::runsUnderWine()
                               ? "-mod=" + workshopFolder("1002") + ";" + workshopFolder("1003") +
                                     ";" + workshopFolder("1001") + ";@Private"
                               : "-mod=@B;@C;@A;@Private";
    EXPECT_EQ(started->arguments, received({modParam, "-connect=127.0.0.1", "-port=2302",
                                            "-nolauncher", "-world=empty", "-name=Ann"}));
    services.finishPendingWork();
}

// The refusals that come from the library, before anything is downloaded or started: a DLC the
// account lacks, and downloads larger than any disk.
TEST_F(LaunchWithMods, RefusesAMissingDlcAndDownloadsThatCannotFit) {
    struct Case {
        const char* name;
        Script script;
        std::vector<std::string> dlc;
        std::string message;  // the whole message, or its beginning when it ends in "…"
    };
    const Case cases[] = {
        {"Frostline missing",
         Script{.items = {{1001, "0 4"}, {1002, "4"}}, .dlc = {1151700}},
         {"Livonia", "Frostline"},
         "Сервер требует DLC «Frostline», а в вашем аккаунте Steam его нет. Купите его в "
         "магазине Steam (https://store.steampowered.com/app/2968040) и попробуйте снова"},
        {"four exbibytes to download",
         Script{.items = {{1001, "0 16@0/4611686018427387904"}, {1002, "4"}}},
         {},
         "Для загрузки модов нужно 4294967296,0 ГБ свободного места, а на диске с папкой модов "
         "Steam («…"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        script(test.script);
        AppServices services = launcherServices(settings);
        App app(services);

        Status refused = app.LaunchGameWithRules("127.0.0.1", 2302, "Ann", mods,
                                                 ServerRules{mods, test.dlc, ""});

        ASSERT_FALSE(refused.ok());
        if (test.message.ends_with("…")) {
            EXPECT_THAT(refused.error(),
                        ::testing::StartsWith(test.message.substr(0, test.message.size() - 3)));
            EXPECT_THAT(refused.error(), ::testing::HasSubstr(pathToUtf8(
                                             pathFromUtf8(workshopFolder("1001")).parent_path())));
        } else {
            EXPECT_EQ(refused.error(), test.message);
        }
        EXPECT_EQ(journal().back(), "unload");
        EXPECT_FALSE(testsupport::readStandInRecord(record)) << "the game was started";
        EXPECT_EQ(describe(app.GetModProgress()), "inactive");
    }
}

}  // namespace
}  // namespace velmora
