#include "app/log_file.hpp"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temporary_app_data.hpp"

namespace velmora {
namespace {

using testsupport::TemporaryAppData;

// 2026-12-17 00:40:12.345 UTC.
std::chrono::system_clock::time_point fixedTime() {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(1797468012345));
}

const std::string stamp = "2026-12-17T00:40:12.345Z ";

std::string contentOf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(LogFile, EachLineHasItsTimeAndLevelAndOneRotationKeepsTheFilesBounded) {
    TemporaryAppData appData;
    // Every line here is 25 + 5 + 11 + 1 = 42 bytes: four fit in 170 bytes, the fifth does not.
    LogFile log(appData.folder(), fixedTime, 170);
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(log.append(LogLevel::info, "line " + std::to_string(i) + " ....").ok());
    }
    ASSERT_TRUE(log.append(LogLevel::error, "line 9 !!!!").ok());
    auto line = [](int i) { return stamp + "INFO line " + std::to_string(i) + " ....\n"; };
    EXPECT_EQ(contentOf(log.previousPath()), line(4) + line(5) + line(6) + line(7));
    EXPECT_EQ(contentOf(log.path()), line(8) + stamp + "ERROR line 9 !!!!\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(appData.folder()),
                            std::filesystem::directory_iterator()),
              2);

    // The last lines come from both files, oldest first.
    EXPECT_EQ(lastLogLines(appData.folder(), 3),
              (std::vector<std::string>{line(7).substr(0, 41), line(8).substr(0, 41),
                                        stamp + "ERROR line 9 !!!!"}));
    EXPECT_EQ(lastLogLines(appData.folder(), 100).size(), 6u);
}

TEST(LogFile, ALineTornByACrashEndsThereAndEveryEarlierLineStays) {
    TemporaryAppData appData;
    LogFile first(appData.folder(), fixedTime);
    write(first.path(), stamp + "INFO launch: started\n" + stamp + "INFO game: runn");

    LogFile next(appData.folder(), fixedTime);
    ASSERT_TRUE(next.append(LogLevel::info, "launcher 1.4.0 started").ok());
    ASSERT_TRUE(next.append(LogLevel::info, "update check").ok());
    EXPECT_EQ(contentOf(next.path()),
              stamp + "INFO launch: started\n" + stamp + "INFO game: runn\n" + stamp +
                  "INFO launcher 1.4.0 started\n" + stamp + "INFO update check\n");
    EXPECT_EQ(lastLogLines(appData.folder(), 2),
              (std::vector<std::string>{stamp + "INFO launcher 1.4.0 started",
                                        stamp + "INFO update check"}));
}

// Run as root here, a read-only folder would still be written; a settings folder that is a file
// and a log that is a folder cannot be written by anyone.
TEST(LogFile, AFileThatCannotBeWrittenCostsTheFileOnlyAndIsSaidOnce) {
    for (const bool folderIsAFile : {true, false}) {
        TemporaryAppData appData;
        const std::filesystem::path folder = appData.folder() / "VelmoraLauncher";
        if (folderIsAFile) {
            write(folder, "not a folder");
        } else {
            std::filesystem::create_directories(folder / "launcher.log");
        }
        LogFile direct(folder, fixedTime);
        EXPECT_FALSE(direct.append(LogLevel::info, "x").ok());
        EXPECT_TRUE(lastLogLines(folder, 100).empty());

        std::vector<std::string> sunk;
        LogSink previousSink =
            replaceLogSink([&](std::string_view line) { sunk.emplace_back(line); });
        std::ostringstream errors;
        std::streambuf* previousErrors = std::clog.rdbuf(errors.rdbuf());
        LogCopy previousCopy = attachLauncherLog();
        logLine("launch: started");
        logLine(LogLevel::error, "LaunchGame failed: нет игры");
        replaceLogCopy(std::move(previousCopy));
        std::clog.rdbuf(previousErrors);
        replaceLogSink(std::move(previousSink));

        EXPECT_EQ(sunk,
                  (std::vector<std::string>{"launch: started", "LaunchGame failed: нет игры"}));
        const std::string said = errors.str();
        EXPECT_NE(said.find("cannot be written"), std::string::npos) << said;
        EXPECT_EQ(said.find("cannot be written"), said.rfind("cannot be written")) << said;
    }
}

TEST(LogFile, TheLauncherLogLivesBesideTheSettingsFile) {
    TemporaryAppData appData;
    LogSink previousSink = replaceLogSink([](std::string_view) {});
    LogCopy previousCopy = attachLauncherLog();
    logLine("server \"A\nB\" answered");
    replaceLogCopy(std::move(previousCopy));
    replaceLogSink(std::move(previousSink));
    logLine("no longer in the file");

    EXPECT_EQ(launcherLogFolder(), appData.configFile().parent_path());
    const std::vector<std::string> lines = lastLogLines(launcherLogFolder(), 100);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with(R"(Z INFO server "A\x0AB" answered)")) << lines[0];
}

}  // namespace
}  // namespace velmora
