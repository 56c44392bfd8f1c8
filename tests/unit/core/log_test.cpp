#include "core/log.hpp"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(Log, OutsideTextCannotForgeALineAndALongLineIsCut) {
    const std::pair<std::string, std::string> cases[] = {
        {"server Velmora #1 answered", "server Velmora #1 answered"},
        {"Кириллица и ✓ остаются", "Кириллица и ✓ остаются"},
        // A name that tries to start a line of its own, with a fake time and level.
        {"label A\n2026-12-17T00:00:00.000Z ERROR forged",
         "label A\\x0A2026-12-17T00:00:00.000Z ERROR forged"},
        {"a\r\nb\tc\x1b[31md\x7f", "a\\x0D\\x0Ab\\x09c\\x1B[31md\\x7F"},
        {"next\u2028line\u2029para\u0085nel", "next\\u2028line\\u2029para\\x85nel"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"bad \xFF\xC0\x80 bytes", "bad \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD bytes"},
    };
    for (const auto& [line, logged] : cases) {
        EXPECT_EQ(loggedText(line), logged) << line;
    }

    // Cut before the character that would pass the limit, never inside one.
    std::string cyrillic = "a";
    for (int i = 0; i < 3000; ++i) {
        cyrillic += "ж";
    }
    const std::string cut = loggedText(cyrillic);
    // 1 + 2047 * 2 = 4095 bytes; one more "ж" would make 4097.
    std::string expected = cyrillic.substr(0, 1 + 2047 * 2);
    expected += "… (cut, 6001 bytes)";
    EXPECT_EQ(cut, expected);
    EXPECT_LE(cut.size(), logLineLimit + 32);
    EXPECT_EQ(loggedText(std::string(logLineLimit, 'x')), std::string(logLineLimit, 'x'));
}

TEST(Log, EveryLineReachesTheSinkAndTheCopyWithItsLevelMadeSafe) {
    std::vector<std::string> sunk;
    std::vector<std::pair<LogLevel, std::string>> copied;
    LogSink previousSink = replaceLogSink([&](std::string_view line) { sunk.emplace_back(line); });
    LogCopy previousCopy = replaceLogCopy(
        [&](LogLevel level, std::string_view line) { copied.emplace_back(level, line); });

    logLine("launch: started");
    logLine(LogLevel::error, "LaunchGame failed: нет\nигры");

    replaceLogCopy(std::move(previousCopy));
    replaceLogSink(std::move(previousSink));
    logLine("after both were put back");

    EXPECT_EQ(sunk,
              (std::vector<std::string>{"launch: started", "LaunchGame failed: нет\\x0Aигры"}));
    EXPECT_EQ(copied, (std::vector<std::pair<LogLevel, std::string>>{
                          {LogLevel::info, "launch: started"},
                          {LogLevel::error, "LaunchGame failed: нет\\x0Aигры"}}));
    EXPECT_EQ(logLevelName(LogLevel::info), "INFO");
    EXPECT_EQ(logLevelName(LogLevel::error), "ERROR");
}

}  // namespace
}  // namespace velmora
