#include "server_table.hpp"

#include <gtest/gtest.h>

namespace velmora::cli {
namespace {

// The map column of a one-server table, which holds the text as the table prints it.
std::string printedMap(const std::string& map) {
    ServerStatus server;
    server.Online = true;
    server.Map = map;
    const std::string table = serverTable({server});
    const std::string row = table.substr(table.find('\n') + 1);
    return row.substr(row.rfind("  ") + 2, row.size() - row.rfind("  ") - 3);
}

TEST(ServerTable, ReplacesWhatCouldRewriteTheTerminalOrReorderTheRow) {
    const std::string replacement = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"chernarusplus", "chernarusplus"},
        {"Чернарусь 🌲", "Чернарусь 🌲"},
        {"a\x1b[2Jb", "a" + replacement + "[2Jb"},
        {"a\x7f", "a" + replacement},
        {"a\xC2\x85"
         "b",
         "a" + replacement + "b"},  // U+0085, next line
        {"a\xC2\x9B"
         "2J",
         "a" + replacement + "2J"},  // U+009B, control sequence introducer
        {"\xE2\x80\xAE"
         "exe.txt",
         replacement + "exe.txt"},  // U+202E, right-to-left override
        {"\xE2\x80\xAA"
         "x\xE2\x80\xAC",
         replacement + "x" + replacement},  // U+202A, U+202C
        {"\xE2\x81\xA6"
         "x\xE2\x81\xA9",
         replacement + "x" + replacement},  // U+2066, U+2069
        {"\xE2\x80\x8F"
         "x",
         "\xE2\x80\x8F"
         "x"},  // U+200F, a mark, is left
        {"a\xFF"
         "b",
         "a" + replacement + "b"},
    };
    for (const auto& [map, printed] : cases) {
        EXPECT_EQ(printedMap(map), printed) << map;
    }
}

// A server on enoch with 7 of 60 players and a ping of 31 ms.
ServerStatus enochServer(std::string label, bool online, std::int64_t queue, std::string time) {
    ServerStatus server;
    server.Label = std::move(label);
    server.Online = online;
    server.Players = 7;
    server.Max = 60;
    server.Queue = queue;
    server.TimeOfDay = std::move(time);
    server.PingMs = 31;
    server.Map = "enoch";
    server.Error = online ? "" : "timed out";
    return server;
}

TEST(ServerTable, ShowsTheQueueAndTimeOfServersThatAnswered) {
    const ServerStatus answered = enochServer("A", true, 12, "22:40");
    const ServerStatus silent = enochServer("B", false, 12, "22:40");
    const ServerStatus noTime = enochServer("C", true, 0, "");
    EXPECT_EQ(serverTable({answered, silent, noTime}),
              "Сервер  Категория  В сети  Игроки  Очередь  Время  Пинг, мс  Карта\n"
              "A                  да      7/60    12       22:40  31        enoch\n"
              "B                  нет     7/60    -        -      -         timed out\n"
              "C                  да      7/60    0        -      31        enoch\n");
}

}  // namespace
}  // namespace velmora::cli
