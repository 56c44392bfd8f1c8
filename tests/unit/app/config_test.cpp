#include "app/config.hpp"

#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/environment_variables.hpp"
#include "temporary_app_data.hpp"

namespace velmora {
namespace {

using testsupport::TemporaryAppData;

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::string text;
    char chunk[4096];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(file.gcount()));
    }
    return text;
}

void expectConfig(const Config& actual, const Config& expected, const std::string& context) {
    EXPECT_EQ(actual.Nick, expected.Nick) << context;
    EXPECT_EQ(actual.GamePath, expected.GamePath) << context;
    EXPECT_EQ(actual.Params, expected.Params) << context;
}

TEST(Config, FirstRunGivesDefaultsAndCreatesTheFolder) {
    TemporaryAppData appData;
    expectConfig(loadConfig(), {"Survivor", "", ""}, "no file");
    EXPECT_TRUE(std::filesystem::is_directory(appData.folder() / "VelmoraLauncher"));
    EXPECT_FALSE(std::filesystem::exists(appData.configFile()));
    EXPECT_EQ(configPath(), appData.configFile());
}

TEST(Config, LoadTakesWhatTheFileHoldsAndDefaultsTheRest) {
    struct Case {
        const char* file;
        Config expected;
    };
    const Case cases[] = {
        {R"({"nick":"Bob","gamePath":"C:\\DayZ\\DayZ_x64.exe","params":"-a"})",
         {"Bob", "C:\\DayZ\\DayZ_x64.exe", "-a"}},
        {R"({"nick":""})", {"Survivor", "", ""}},
        {R"({"nick":5,"gamePath":"C:\\g.exe"})", {"Survivor", "C:\\g.exe", ""}},
        {R"({"nick":"Bob","gamePath":"C:\\ga)", {"Survivor", "", ""}},
        {R"({"Nick":"Bob","PARAMS":"-x"})", {"Bob", "", "-x"}},
        {R"({"nick":null,"params":"-x","extra":[1,2]})", {"Survivor", "", "-x"}},
        {R"({"nick":"A","nick":"B"})", {"B", "", ""}},
        {"", {"Survivor", "", ""}},
        {"[]", {"Survivor", "", ""}},
        {"null", {"Survivor", "", ""}},
    };
    TemporaryAppData appData;
    for (const Case& c : cases) {
        writeFile(appData.configFile(), c.file);
        expectConfig(loadConfig(), c.expected, c.file);
    }
}

TEST(Config, SaveWritesTheExactLayoutAndReadsBack) {
    TemporaryAppData appData;
    writeFile(appData.configFile(), R"({"nick":"Old","extra":true})");
    Config settings{"A&B", "C:\\Games\\DayZ\\DayZ_x64.exe", "-a <b>\n"};
    ASSERT_TRUE(saveConfig(settings).ok());
    EXPECT_EQ(readFile(appData.configFile()),
              "{\n"
              "  \"nick\": \"A\\u0026B\",\n"
              "  \"gamePath\": \"C:\\\\Games\\\\DayZ\\\\DayZ_x64.exe\",\n"
              "  \"params\": \"-a \\u003cb\\u003e\\n\"\n"
              "}");
    expectConfig(loadConfig(), settings, "round trip");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(appData.configFile().parent_path()),
                            std::filesystem::directory_iterator()),
              1)
        << "nothing but the settings file is left beside it";
}

TEST(Config, EmptyNickIsStoredEmptyAndLoadsAsSurvivor) {
    TemporaryAppData appData;
    ASSERT_TRUE(saveConfig({"", "", ""}).ok());
    EXPECT_NE(readFile(appData.configFile()).find("\"nick\": \"\""), std::string::npos);
    EXPECT_EQ(loadConfig().Nick, "Survivor");
}

TEST(Config, WithoutAppDataTheFileLivesBelowTheWorkingFolder) {
    TemporaryAppData appData;
    std::filesystem::path previousFolder = std::filesystem::current_path();
    // Linux falls back to $XDG_CONFIG_HOME and ~/.config before the working folder.
    std::vector<std::pair<std::string, std::optional<std::string>>> variables;
    for (const char* name : {"AppData", "XDG_CONFIG_HOME", "HOME"}) {
        variables.emplace_back(name, platform::environmentVariable(name));
        platform::setEnvironmentVariable(name, std::nullopt);
    }
    std::filesystem::current_path(appData.folder());
    Status saved = saveConfig({"Cwd", "", ""});
    Config loaded = loadConfig();
    std::filesystem::current_path(previousFolder);
    for (const auto& [name, value] : variables) {
        platform::setEnvironmentVariable(name, value);
    }
    EXPECT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(loaded.Nick, "Cwd");
    EXPECT_TRUE(std::filesystem::exists(appData.configFile()));
}

TEST(Config, ASaveThatCannotBeMadeFailsWithTheSystemsReason) {
    TemporaryAppData appData;
    writeFile(appData.folder() / "VelmoraLauncher", "a file where the folder belongs");
    Status saved = saveConfig({"Lost", "", ""});
    ASSERT_FALSE(saved.ok());
    EXPECT_TRUE(saved.error().starts_with("Не удалось сохранить настройки: ")) << saved.error();
    EXPECT_GT(saved.error().size(), std::string("Не удалось сохранить настройки: ").size());
    expectConfig(loadConfig(), {"Survivor", "", ""}, "nothing was saved");
}

TEST(Config, AReadOnlySettingsFileIsLeftAsItIs) {
    TemporaryAppData appData;
    ASSERT_TRUE(saveConfig({"Old", "", ""}).ok());
    // On Windows, taking every write bit away sets the read-only attribute.
    std::filesystem::permissions(appData.configFile(), std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::group_read |
                                                           std::filesystem::perms::others_read);
    Status saved = saveConfig({"New", "", ""});
    std::filesystem::permissions(appData.configFile(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.failure().kind, ErrorKind::refused);
    EXPECT_TRUE(saved.error().starts_with("Не удалось сохранить настройки: ")) << saved.error();
    EXPECT_EQ(loadConfig().Nick, "Old");
}

TEST(Config, ReadsOnlyARegularFileOfSaneSize) {
    TemporaryAppData appData;
    writeFile(appData.configFile(), R"({"nick":")" + std::string(configSizeLimit, 'a') + R"("})");
    expectConfig(loadConfig(), {"Survivor", "", ""}, "a file over the limit");
    std::filesystem::remove(appData.configFile());
    std::filesystem::create_directories(appData.configFile());
    expectConfig(loadConfig(), {"Survivor", "", ""}, "a folder at the path");
}

TEST(Config, ASaveTheNextLoadCouldNotReadIsRefusedAndKeepsTheOldFile) {
    TemporaryAppData appData;
    ASSERT_TRUE(saveConfig({"Old", "C:\\DayZ\\DayZ_x64.exe", "-a"}).ok());
    Status saved = saveConfig({"New", "C:\\g.exe", std::string(configSizeLimit, 'p')});
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.failure().kind, ErrorKind::invalidInput);
    EXPECT_TRUE(saved.error().starts_with("Не удалось сохранить настройки: ")) << saved.error();
    expectConfig(loadConfig(), {"Old", "C:\\DayZ\\DayZ_x64.exe", "-a"}, "the refused save");
}

TEST(Config, ConcurrentSavesAndLoadsNeverSeeAHalfWrittenFile) {
    TemporaryAppData appData;
    const Config first{std::string(100000, 'a'), "C:\\a.exe", "-a"};
    const Config second{std::string(50000, 'b'), "C:\\b.exe", "-b"};
    ASSERT_TRUE(saveConfig(first).ok());
    std::vector<std::thread> threads;
    std::atomic<int> torn{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                if (t % 2 == 0) {
                    std::ignore = saveConfig((i + t) % 2 == 0 ? first : second);
                } else {
                    Config loaded = loadConfig();
                    bool whole = (loaded.Nick == first.Nick && loaded.Params == first.Params) ||
                                 (loaded.Nick == second.Nick && loaded.Params == second.Params);
                    torn += whole ? 0 : 1;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(torn, 0);
}

}  // namespace
}  // namespace velmora
