#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli_outcome.hpp"
#include "core/json_writer.hpp"
#include "launch_fixture.hpp"
#include "test_community.hpp"

namespace velmora {
namespace {

// An admin checking a player's machine from a terminal, with the real services behind the CLI.
using GameCli = LaunchTest;

TEST_F(GameCli, ShowsTheGameAndTheSignedInAccount) {
    steam.writeLoginUsers({{"76561198000000001", "Ann", "1"}});
    steam.writeAvatar("76561198000000001", "PNG");

    Outcome game = velmora({"call", "DetectGame"});
    ASSERT_EQ(game.status, 0) << game.err;
    EXPECT_EQ(game.out, toJson(exe) + "\n");

    Outcome user = velmora({"call", "GetSteamUser"});
    ASSERT_EQ(user.status, 0) << user.err;
    EXPECT_EQ(nlohmann::json::parse(user.out),
              (nlohmann::json{{"steamId", "76561198000000001"},
                              {"nick", "Ann"},
                              {"avatar", "data:image/png;base64,UE5H"}}));

    std::filesystem::remove(pathFromUtf8(exe));
    Outcome missing = velmora({"call", "DetectGame"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "DayZ не найдена. Укажите путь к DayZ_x64.exe в настройках\n");
}

TEST_F(GameCli, LaunchesTheGameAndReportsTheLaunchBeforeItExits) {
    std::string whyNot;
    std::unique_ptr<testsupport::TestCommunity> community =
        testsupport::TestCommunity::open(whyNot);
    if (!community) {
        GTEST_FAIL() << whyNot;
    }
    // In the Windows lane every test binary shares one service.
    community->clear();
    std::vector<std::string> site{"--site", community->baseUrl()};
    if (!community->caFile().empty()) {
        site.insert(site.end(), {"--ca-file", pathToUtf8(community->caFile())});
    }
    auto call = [&](std::vector<std::string> command) {
        command.insert(command.begin(), "call");
        command.insert(command.begin(), site.begin(), site.end());
        return velmora(command);
    };

    steam.setActiveUser(22202);
    Outcome launched = call({"LaunchGame", "\"127.0.0.1\"", "2302", "\"Ann\"", "[]"});
    ASSERT_EQ(launched.status, 0) << launched.err;
    EXPECT_EQ(launched.out, "null\n");
    ASSERT_TRUE(testsupport::awaitStandInRecord(record));
    // The CLI waited for the report, so it has arrived by now.
    std::vector<testsupport::RecordedRequest> reports = community->requests();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].path, "/api/launcher/report");
    EXPECT_TRUE(reports[0].body.ends_with(R"(","steamid":"76561197960287930"})"))
        << reports[0].body;

    // No account known: the game starts, and nothing is reported.
    steam.setActiveUser(0);
    std::filesystem::remove(record);
    EXPECT_EQ(call({"LaunchGame", "\"127.0.0.1\"", "2302", "\"Ann\"", "null"}).status, 0);
    ASSERT_TRUE(testsupport::awaitStandInRecord(record));
    EXPECT_EQ(community->requests().size(), 1u);

    Outcome running = call({"IsGameRunning"});
    EXPECT_EQ(running.status, 0);
    EXPECT_TRUE(running.out == "true\n" || running.out == "false\n") << running.out;
    EXPECT_EQ(call({"StopGame"}).out, "null\n");
}

}  // namespace
}  // namespace velmora
