/*
 * Runs the command line in-process and checks exit status, stdout and stderr together. The
 * fixture's run() passes cli::run() a factory that records the parsed options and returns fake
 * services, so tests can see what reached them without a game or a server. Status 0 prints a
 * result, 1 reports a failed call, and 2 means the command line itself was wrong and comes with
 * the usage text.
 */
#include "cli.hpp"

#include <sstream>

#include <gtest/gtest.h>

#include "temporary_app_data.hpp"

namespace velmora {
namespace {

// Fields not set here keep their defaults, so an entry counts as offline until a test says
// otherwise.
ServerStatus server(std::string label, std::string category, std::int64_t port,
                    std::int64_t query) {
    ServerStatus entry;
    entry.Label = std::move(label);
    entry.Category = std::move(category);
    entry.Host = "127.0.0.1";
    entry.Port = port;
    entry.Query = query;
    return entry;
}

struct Outcome {
    int status = 0;
    std::string out;
    std::string err;
};

// Runs the command line in-process over fake services.
class Cli : public ::testing::Test {
  protected:
    Outcome run(const std::vector<std::string>& arguments) {
        std::ostringstream out, err;
        int status = cli::run(arguments, out, err, [this](const cli::Options& options) {
            // The options are kept from the latest run that got as far as asking for services; a
            // command line refused earlier leaves the old ones in place.
            seen = options;
            return services();
        });
        return {status, out.str(), err.str()};
    }

    // Built anew for each run, so anything that must outlast a run, such as the launch count,
    // lives in the fixture.
    AppServices services() {
        AppServices services;
        services.launchGame = [this](const std::string&, std::int64_t, const std::string&,
                                     const List<ModInfo>&) {
            ++launches;
            return Status{};
        };
        services.detectGame = [] {
            return Result<std::string>(Failure{"Не удалось найти DayZ: укажите путь вручную"});
        };
        // One server fills the optional columns; the other is down, with an error text and an
        // escape byte in its label, to show how missing and unsafe values are printed.
        services.getServers = [] {
            ServerStatus up = server("Velmora Lite #1", "NoMods", 2302, 27016);
            up.Online = true;
            up.Players = 5;
            up.Max = 60;
            up.PingMs = 41;
            up.Map = "chernarusplus";
            up.Queue = 2;
            up.TimeOfDay = "21:15";
            ServerStatus down = server("Сервер\x1b[2J", "Modded", 2402, 27017);
            down.Error = "короткий ответ";
            return std::vector{up, down};
        };
        return services;
    }

    testsupport::TemporaryAppData appData;
    cli::Options seen;
    int launches = 0;
};

TEST_F(Cli, CallKeepsTheBridgeContract) {
    struct Case {
        std::vector<std::string> arguments;
        Outcome expected;
    };
    const Case cases[] = {
        {{"call", "LaunchGame", R"("127.0.0.1")", "2302", R"("Survivor")"},
         {1, "", "метод «LaunchGame» ожидает аргументов: 4, получено: 3\n"}},
        {{"call", "DetectGame"}, {1, "", "Не удалось найти DayZ: укажите путь вручную\n"}},
        {{"call", "SetDiscordActivity", R"({"details":"x","startTs":1.5})"},
         {1, "",
          "аргумент 1: неверный тип значения «startTs» в JSON: ожидалось целое число, "
          "получено: число 1.5\n"}},
        {{"call", "SaveConfig", R"({"nick":"Ann","gamePath":"C:\\DayZ"})"}, {0, "null\n", ""}},
        {{"call", "GetConfig"},
         {0,
          R"({"nick":"Ann","gamePath":"C:\\DayZ","params":""})"
          "\n",
          ""}},
        {{"call", "GetServers"},
         {0,
          R"([{"label":"Velmora Lite #1","category":"NoMods","host":"127.0.0.1","port":2302,)"
          R"("query":27016,"online":true,"name":"","map":"chernarusplus","players":5,"max":60,)"
          R"("pingMs":41,"queue":2,"timeOfDay":"21:15","firstPersonOnly":false,"battlEye":false,)"
          R"("passworded":false},{"label":"Сервер\u001b[2J","category":"Modded",)"
          R"("host":"127.0.0.1","port":2402,"query":27017,"online":false,"name":"","map":"",)"
          R"("players":0,"max":0,"pingMs":0,"error":"короткий ответ","queue":0,"timeOfDay":"",)"
          R"("firstPersonOnly":false,"battlEye":false,"passworded":false}])"
          "\n",
          ""}},
        {{"call", "NoSuchMethod"}, {1, "", "неизвестный метод «NoSuchMethod»\n"}},
        {{"call", "LaunchGame", "h", "1", R"("n")", "[]"}, {2, "", ""}},
        {{"call", "OpenURL", "\"a\"", "\"b\""},
         {1, "", "метод «OpenURL» ожидает аргументов: 1, получено: 2\n"}},
    };
    for (const Case& c : cases) {
        Outcome outcome = run(c.arguments);
        // The method name labels a failure, so each case needs at least two arguments.
        std::string line = c.arguments[1];
        EXPECT_EQ(outcome.status, c.expected.status) << line << " " << outcome.err;
        EXPECT_EQ(outcome.out, c.expected.out) << line;
        // With status 2, stderr holds the usage text, which another test looks for.
        if (c.expected.status != 2) {
            EXPECT_EQ(outcome.err, c.expected.err) << line;
        }
    }
    EXPECT_EQ(launches, 0) << "no call above may reach the launch";
}

TEST_F(Cli, ServersPrintsATable) {
    Outcome outcome = run({"servers"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // Unlike the JSON, the table replaces the escape byte with U+FFFD, the three bytes EF BF BD.
    // Widths count characters, not bytes: the second label has 10 characters in 18 bytes and gets
    // 7 spaces to match the 15 plus 2 of the first. An offline server shows dashes for queue, time
    // and ping, and its error in place of the map.
    EXPECT_EQ(
        outcome.out,
        "Сервер           Категория  В сети  Игроки  Очередь  Время  Пинг, мс  Карта\n"
        "Velmora Lite #1  NoMods     да      5/60    2        21:15  41        chernarusplus\n"
        "Сервер\xEF\xBF\xBD[2J       Modded     нет     0/0     -        -      -         "
        "короткий ответ\n");
}

TEST_F(Cli, OptionsReachTheServicesAndBadCommandLinesShowTheUsage) {
    // Global options stand before the command; WinClose returns nothing, which is printed as null.
    Outcome outcome =
        run({"--site", "https://127.0.0.1:9443", "--ca-file", "ca.pem", "call", "WinClose"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "null\n");
    EXPECT_EQ(seen.site, "https://127.0.0.1:9443");
    EXPECT_EQ(seen.caFile, std::filesystem::path("ca.pem"));

    // In turn: no command, an option without its value, an unknown option, a surplus argument, a
    // call without a method, an unknown command, and an argument that is broken JSON.
    const std::vector<std::string> wrong[] = {
        {},       {"--site"}, {"--port", "1", "servers"}, {"servers", "x"},
        {"call"}, {"list"},   {"call", "GetConfig", "{"},
    };
    for (const auto& arguments : wrong) {
        Outcome bad = run(arguments);
        EXPECT_EQ(bad.status, 2);
        EXPECT_NE(bad.err.find("использование: velmora"), std::string::npos) << bad.err;
        EXPECT_EQ(bad.out, "");
    }
}

}  // namespace
}  // namespace velmora
