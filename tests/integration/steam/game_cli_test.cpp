#include <velmora/build_settings.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/log_file.hpp"
#include "cli_outcome.hpp"
#include "core/json_writer.hpp"
#include "core/text.hpp"
#include "launch_fixture.hpp"
#include "test_community.hpp"

namespace velmora {
namespace {

// An admin checking a player's machine from a terminal, with the real services behind the CLI.
using GameCli = LaunchTest;

// `velmora call …` pointed at the loopback community, which gets the launch reports; in the
// Windows lane every test binary shares one service, so it starts empty here.
class GameCliWithCommunity : public GameCli {
  protected:
    void SetUp() override {
        std::string whyNot;
        community = testsupport::TestCommunity::open(whyNot);
        // `whyNot` is filled by `open` and printed when there is no community; the fatal failure
        // then keeps the test's body from running.
        ASSERT_NE(community, nullptr) << whyNot;
        community->clear();
        site = {"--site", community->baseUrl()};
        if (!community->caFile().empty()) {
            site.insert(site.end(), {"--ca-file", pathToUtf8(community->caFile())});
        }
    }

    // Builds the line from back to front: `call` is put before the method, then the site options
    // before `call`. The method's arguments are JSON texts, which is why strings carry their own
    // quotes.
    Outcome call(std::vector<std::string> command) const {
        command.insert(command.begin(), "call");
        command.insert(command.begin(), site.begin(), site.end());
        return velmora(command);
    }

    std::unique_ptr<testsupport::TestCommunity> community;
    std::vector<std::string> site;
};

TEST_F(GameCli, ShowsTheGameAndTheSignedInAccount) {
    steam.writeLoginUsers({{"76561198000000001", "Ann", "1"}});
    steam.writeAvatar("76561198000000001", "PNG");

    Outcome game = velmora({"call", "DetectGame"});
    ASSERT_EQ(game.status, 0) << game.err;
    // The output is JSON, so the path is compared in its quoted and escaped form.
    EXPECT_EQ(game.out, toJson(exe) + "\n");

    Outcome user = velmora({"call", "GetSteamUser"});
    ASSERT_EQ(user.status, 0) << user.err;
    EXPECT_EQ(nlohmann::json::parse(user.out),
              (nlohmann::json{{"steamId", "76561198000000001"},
                              {"nick", "Ann"},
                              {"avatar", "data:image/png;base64,UE5H"}}));

    // Only the executable goes, so the same call now fails: status 1, with the message on the
    // error stream.
    std::filesystem::remove(pathFromUtf8(exe));
    Outcome missing = velmora({"call", "DetectGame"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "DayZ не найдена. Укажите путь к DayZ_x64.exe в настройках\n");
}

TEST_F(GameCliWithCommunity, LaunchesTheGameAndReportsTheLaunchBeforeItExits) {
    // Steam's 64-bit id is the account number plus 76561197960265728, so 22202 becomes the
    // 76561197960287930 expected in the report.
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
    // The first launch's record must go, or the wait below would be met by it without a second
    // start.
    std::filesystem::remove(record);
    EXPECT_EQ(call({"LaunchGame", "\"127.0.0.1\"", "2302", "\"Ann\"", "null"}).status, 0);
    ASSERT_TRUE(testsupport::awaitStandInRecord(record));
    // Still the one report from the first launch, as the server's list was not cleared in between.
    EXPECT_EQ(community->requests().size(), 1u);

    Outcome running = call({"IsGameRunning"});
    EXPECT_EQ(running.status, 0);
    // Either answer is accepted; the test fixes only the form of the output.
    EXPECT_TRUE(running.out == "true\n" || running.out == "false\n") << running.out;
    EXPECT_EQ(call({"StopGame"}).out, "null\n");
}

// The launcher's log tells an admin what a launch did, and never holds a secret: the report's
// token (which the report itself carries) nor the account's avatar (which GetSteamUser answers).
TEST_F(GameCliWithCommunity, TheLogTellsTheLaunchButNeverTheReportTokenNorTheAvatar) {
    const std::string token(generated::reportToken);
    // An empty token would be found in any text, and the searches for it below would prove
    // nothing.
    ASSERT_FALSE(token.empty());
    const std::string avatarBytes = "avatar bytes only Steam and the page may see";
    const std::string avatar = base64Encode(
        std::span(reinterpret_cast<const unsigned char*>(avatarBytes.data()), avatarBytes.size()));
    steam.writeLoginUsers({{"76561197960287930", "Ann", "1"}});
    steam.writeAvatar("76561197960287930", avatarBytes);
    steam.setActiveUser(22202);

    Outcome user = call({"GetSteamUser"});
    ASSERT_EQ(user.status, 0) << user.err;
    // Shows that the avatar really passed through the launcher; otherwise its absence from the log
    // would say little. The same goes for the token in the report below.
    ASSERT_NE(user.out.find(avatar), std::string::npos) << user.out;
    Outcome launched = call({"LaunchGame", "\"127.0.0.1\"", "2302", "\"Ann\"", "[]"});
    ASSERT_EQ(launched.status, 0) << launched.err;
    ASSERT_TRUE(testsupport::awaitStandInRecord(record));
    std::vector<testsupport::RecordedRequest> reports = community->requests();
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_NE(reports[0].body.find(token), std::string::npos) << "the report carried the token";

    std::string log;
    // The lines are joined with line ends, so that a search for `started\n` matches only where the
    // line stops there.
    for (const std::string& line : lastLogLines(appData.folder() / "VelmoraLauncher", 100)) {
        log += line + "\n";
    }
    EXPECT_NE(log.find("INFO launch: the game is " + exe), std::string::npos) << log;
    EXPECT_NE(log.find(R"(INFO launch: starting ")"), std::string::npos) << log;
    EXPECT_NE(log.find(R"("-connect=127.0.0.1" "-port=2302")"), std::string::npos) << log;
    EXPECT_NE(log.find("INFO launch: started\n"), std::string::npos) << log;
    EXPECT_NE(
        log.find("INFO launch report to " + community->baseUrl() + "/api/launcher/report: 204"),
        std::string::npos)
        << log;
    EXPECT_EQ(log.find(token), std::string::npos) << log;
    // The avatar is searched for both as base64 and as raw bytes, since either form would give it
    // away.
    EXPECT_EQ(log.find(avatar), std::string::npos) << log;
    EXPECT_EQ(log.find(avatarBytes), std::string::npos) << log;
}

}  // namespace
}  // namespace velmora
