// "Журнал" and "Скопировать сведения" through the bridge, as the page calls them.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/bridge.hpp"
#include "app/config.hpp"
#include "app/diagnostics.hpp"
#include "app/log_file.hpp"
#include "core/json_writer.hpp"
#include "core/utf8.hpp"
#include "fake_shell_context.hpp"
#include "temporary_app_data.hpp"

namespace velmora {
namespace {

using testsupport::FakeShellContext;
using testsupport::TemporaryAppData;

// Catches the log's lines while it lives, so that the test's output stays quiet.
class CapturedLog {
  public:
    CapturedLog() {
        previous_ = replaceLogSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~CapturedLog() { replaceLogSink(std::move(previous_)); }
    std::vector<std::string> lines;

  private:
    LogSink previous_;
};

std::string call(App& app, const std::string& method) {
    return dispatch(app, R"({"id":3,"method":")" + method + R"(","args":[]})");
}

TEST(LogMethods, OpenLogFolderHandsTheSettingsFolderToTheFileManager) {
    TemporaryAppData appData;
    CapturedLog log;
    std::vector<std::filesystem::path> opened;
    Status answer;
    AppServices services;
    services.openFolder = [&](const std::filesystem::path& folder) {
        opened.push_back(folder);
        return answer;
    };
    App app(std::move(services));

    EXPECT_EQ(call(app, "OpenLogFolder"), R"({"id":3,"ok":true,"result":null})");
    EXPECT_EQ(opened, (std::vector{appData.folder() / "VelmoraLauncher"}));

    answer = Failure{"в системе нет программы xdg-open, которая открывает папки"};
    const std::string error = "Не удалось открыть папку журнала «" +
                              pathToUtf8(appData.folder() / "VelmoraLauncher") +
                              "»: в системе нет программы xdg-open, которая открывает папки";
    EXPECT_EQ(call(app, "OpenLogFolder"), R"({"id":3,"ok":false,"error":)" + toJson(error) + "}");
    // Every failure the page is answered with is in the log.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"OpenLogFolder failed: " + error}));
}

TEST(LogMethods, CopyDiagnosticsCopiesTheMachineTheSettingsAndTheLast100LogLines) {
    TemporaryAppData appData;
    CapturedLog log;
    ASSERT_TRUE(saveConfig({"Wolf", "D:\\DayZ\\DayZ_x64.exe", "-world=empty\nforged line"}).ok());
    LogCopy previousCopy = attachLauncherLog();
    for (int i = 1; i <= 150; ++i) {
        logLine("line " + std::to_string(i));
    }
    replaceLogCopy(std::move(previousCopy));

    AppServices services;
    services.machineFacts = [] {
        return MachineFacts{"1.4.0", "Debian GNU/Linux 12 (bookworm), ядро 6.1.0",
                            std::filesystem::path("/home/p/.steam/root"),
                            Failure{"DayZ не найдена. Укажите путь к DayZ_x64.exe в настройках"}};
    };
    FakeShellContext context;
    App app(std::move(services));
    EXPECT_EQ(
        call(app, "CopyDiagnostics"),
        R"({"id":3,"ok":false,"error":"Не удалось скопировать сведения: окно лаунчера не открыто"})");

    app.startup(context);
    EXPECT_EQ(call(app, "CopyDiagnostics"), R"({"id":3,"ok":true,"result":null})");
    ASSERT_EQ(context.requests().size(), 1u);
    const std::string copied = context.requests()[0];
    const std::string head =
        "copy Лаунчер: 1.4.0\n"
        "Система: Debian GNU/Linux 12 (bookworm), ядро 6.1.0\n"
        "Steam: " +
        pathToUtf8(std::filesystem::path("/home/p/.steam/root")) +
        "\n"
        "DayZ: не найдена (DayZ не найдена. Укажите путь к DayZ_x64.exe в настройках)\n"
        "Ник: Wolf\n"
        "Путь к игре в настройках: D:\\DayZ\\DayZ_x64.exe\n"
        "Доп. параметры запуска: -world=empty\\x0Aforged line\n"
        "Журнал (последние строки):\n";
    ASSERT_EQ(copied.substr(0, head.size()), head);
    std::vector<std::string> logPart;
    for (std::size_t at = head.size(); at < copied.size();) {
        const std::size_t end = copied.find('\n', at);
        logPart.push_back(copied.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(logPart.size(), 100u);
    EXPECT_TRUE(logPart.front().ends_with("Z INFO line 51")) << logPart.front();
    EXPECT_TRUE(logPart.back().ends_with("Z INFO line 150")) << logPart.back();

    context.copyRefusal = Failure{"Доступ запрещён"};
    EXPECT_EQ(call(app, "CopyDiagnostics"),
              R"({"id":3,"ok":false,"error":"Не удалось скопировать сведения: Доступ запрещён"})");
}

TEST(LogMethods, TheProtonThatLastRanTheGameIsReadFromItsPrefix) {
    TemporaryAppData appData;
    const std::filesystem::path steamapps = appData.folder() / "lib" / "steamapps";
    const std::filesystem::path game = steamapps / "common" / "DayZ" / "DayZ_x64.exe";
    EXPECT_EQ(protonVersion(game), "");
    std::filesystem::create_directories(steamapps / "compatdata" / "221100");
    std::ofstream(steamapps / "compatdata" / "221100" / "version") << "8.0-104\nrest\n";
    EXPECT_EQ(protonVersion(game), "8.0-104");

    const std::string text =
        diagnosticsText({"1.4.0", "Linux", Failure{"Steam не найден"}, game}, {"Wolf", "", ""}, {});
    EXPECT_NE(text.find("Steam: не найден (Steam не найден)\nDayZ: " + pathToUtf8(game) +
                        "\nProton: 8.0-104\nНик: Wolf\nПуть к игре в настройках: (пусто)\n"),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace velmora
