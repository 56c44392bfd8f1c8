/*
 * Runs the launcher's command line against loopback services and checks exit status, output and
 * error text. The first test publishes a manifest naming two game servers, one answering properly
 * and one not, and reads it back through a JSON call and the printed table. It then turns the site
 * to 503 and runs the same commands again, so its second half depends on the copy the first half
 * left in the temporary app data. The second test asks one game server for its mods and needs no
 * manifest.
 */
#include <chrono>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli_outcome.hpp"
#include "fake_a2s_server.hpp"
#include "temporary_app_data.hpp"
#include "test_community.hpp"

namespace velmora {
namespace {

// The command line as admins run it, wired to the real community services: the manifest from
// a loopback HTTPS service named by --site and trusted through --ca-file, the servers asked
// over UDP on loopback.
TEST(CommunityCli, ReadsTheSiteNamedOnTheCommandLine) {
    std::string whyNot;
    std::unique_ptr<testsupport::TestCommunity> community =
        testsupport::TestCommunity::open(whyNot);
    if (!community) {
        GTEST_FAIL() << whyNot;
    }
    testsupport::TemporaryAppData appData;
    testsupport::FakeA2SScript answering;
    // The table takes its queue and time from these keywords: lqs4 is printed as 4, and 22:40 as
    // it stands.
    answering.info.keywords = "battleye,lqs4,22:40";
    answering.info.players = 7;
    answering.info.maxPlayers = 50;
    answering.info.map = "sakhal";
    testsupport::FakeA2SScript broken;
    broken.challenge = false;
    // The explicit length sends exactly five bytes: four 0xFF and the reply type, with no fields
    // after them.
    broken.infoReply = std::string("\xFF\xFF\xFF\xFF\x49", 5);
    testsupport::FakeA2SServer servers("127.0.0.1", {answering, broken});

    nlohmann::json manifest = {
        {"version", "9.0.0"},
        {"download_url", community->baseUrl() + "/download/velmora-launcher.exe"},
        {"servers",
         {{{"label", "Test #1"},
           {"category", "Lite"},
           {"host", "127.0.0.1"},
           {"port", 2302},
           {"query", servers.ports()[0]}},
          {{"label", "Test #2"},
           {"category", "Lite"},
           {"host", "127.0.0.1"},
           {"port", 2402},
           {"query", servers.ports()[1]}}}},
        {"news", {{{"date", "2026-12-01"}, {"title", "Вайп"}, {"body", "Сервер <вайпнут>"}}}},
    };
    community->setReply("/launcher.json", {.body = manifest.dump()});
    std::vector<std::string> site{"--site", community->baseUrl()};
    if (!community->caFile().empty()) {
        site.insert(site.end(), {"--ca-file", community->caFile().string()});
    }

    // The site options go in front of the command, so call GetInfo becomes --site, its address,
    // --ca-file and its path if there is one, then call GetInfo.
    auto with = [&](std::vector<std::string> command) {
        command.insert(command.begin(), site.begin(), site.end());
        return command;
    };
    Outcome info = velmora(with({"call", "GetInfo"}));
    ASSERT_EQ(info.status, 0) << info.err;
    nlohmann::json launcherInfo = nlohmann::json::parse(info.out);
    EXPECT_EQ(launcherInfo["latestVersion"], "9.0.0");
    EXPECT_EQ(launcherInfo["updateAvailable"], true);
    EXPECT_EQ(launcherInfo["news"][0]["body"], "Сервер <вайпнут>");
    // Parsing undoes the escapes, so the raw text is searched too: angle brackets leave escaped,
    // Cyrillic letters as they are.
    EXPECT_NE(info.out.find("\\u003cвайпнут\\u003e"), std::string::npos) << info.out;

    Outcome table = velmora(with({"servers"}));
    ASSERT_EQ(table.status, 0) << table.err;
    std::istringstream lines(table.out);
    std::string header, first, second;
    std::getline(lines, header);
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_TRUE(first.starts_with("Test #1")) << table.out;
    EXPECT_NE(first.find("да"), std::string::npos) << first;
    EXPECT_NE(first.find("7/50"), std::string::npos) << first;
    EXPECT_NE(first.find("sakhal"), std::string::npos) << first;
    EXPECT_NE(header.find("Очередь  Время"), std::string::npos) << header;
    // Columns are padded by characters, not bytes: Очередь is 7 letters plus 2 spaces, the row has
    // 4 plus 8 spaces, 9 either way, though the heading's letters take 14 bytes in UTF-8.
    EXPECT_NE(first.find("7/50    4        22:40"), std::string::npos) << first;
    EXPECT_TRUE(second.starts_with("Test #2")) << table.out;
    // A server that gives no usable reply keeps its row, and the command still exits with 0.
    EXPECT_NE(second.find("нет"), std::string::npos) << second;

    // The next run finds the site down and lists what this one was given, saying from when.
    const std::filesystem::path copy = appData.folder() / "VelmoraLauncher" / "manifest.json";
    ASSERT_TRUE(std::filesystem::is_regular_file(copy));
    // The file clock may count from another epoch, so the time is converted to the system clock
    // and cut to whole seconds before it is compared with earlierVisitAt.
    const std::int64_t fetchedAt =
        std::chrono::time_point_cast<std::chrono::seconds>(
            std::chrono::file_clock::to_sys(std::filesystem::last_write_time(copy)))
            .time_since_epoch()
            .count();
    community->setReply("/launcher.json", {.status = 503, .reason = "Service Unavailable"});
    Outcome offline = velmora(with({"call", "GetInfo"}));
    ASSERT_EQ(offline.status, 0) << offline.err;
    nlohmann::json earlier = nlohmann::json::parse(offline.out);
    EXPECT_EQ(earlier["latestVersion"], "9.0.0");
    EXPECT_EQ(earlier["earlierVisitAt"], fetchedAt);
    Outcome offlineTable = velmora(with({"servers"}));
    EXPECT_TRUE(offlineTable.out.find("Test #2") != std::string::npos) << offlineTable.out;
}

// The command as admins run it against one server: its own mod list, no community needed.
TEST(CommunityCli, PrintsAServersOwnModList) {
    testsupport::FakeA2SScript modded;
    modded.rules.dlcFlags = 0x1;
    modded.rules.description = "Velmora <Modded>";
    modded.rules.mods = {{.id = 1559212036, .name = "CF"}, {.id = 0, .name = "Pack"}};
    modded.rulesPieceSize = 60;
    testsupport::FakeA2SServer server("127.0.0.1", {modded});

    // Arguments are written as JSON values: the host carries its own quotation marks, the port is
    // bare digits.
    const Outcome rules =
        velmora({"call", "GetServerRules", "\"127.0.0.1\"", std::to_string(server.ports()[0])});
    ASSERT_EQ(rules.status, 0) << rules.err;
    // Comparing the raw text also fixes the key order, the ids as strings, an id of 0 as an empty
    // string, and the final newline.
    EXPECT_EQ(rules.out, R"({"mods":[{"id":"1559212036","name":"CF"},{"id":"","name":"Pack"}],)"
                         R"("dlc":["Livonia"],"description":"Velmora \u003cModded\u003e"})"
                         "\n");

    // 70000 is above 65535, the highest port there is.
    const Outcome refused = velmora({"call", "GetServerRules", "\"127.0.0.1\"", "70000"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_FALSE(refused.err.empty());
}

}  // namespace
}  // namespace velmora
