#include "app/config.hpp"

#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "core/json_reader.hpp"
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
              "  \"params\": \"-a \\u003cb\\u003e\\n\",\n"
              "  \"extra\": true\n"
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

// Within one process, saves and loads take turns. Whether the file itself is ever seen half
// written is for the interrupted-save tests: a writer in place would pass this one.
TEST(Config, SavesAndLoadsOfOneProcessTakeTurns) {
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

// What a newer launcher may have added, in forms a plain reader would rewrite: numbers as
// written, a repeated key, nesting, text the writing rules escape.
constexpr const char* newerKeys = R"(,"future":{"b":[1,2.50,1e400,-0.0,null,true],"b":"x<y"},)"
                                  R"("Later":"\u00e9")";

TEST(Config, SavesKeepWhatANewerLauncherAddedAndNeverDuplicateAKnownKey) {
    TemporaryAppData appData;
    writeFile(appData.configFile(), std::string(R"({"NICK":"Old","lastserver":"10.0.0.1:1",)") +
                                        R"("favourites":["a:1"])" + newerKeys + "}");
    const std::string kept =
        "  \"future\": {\"b\":[1,2.50,1e400,-0.0,null,true],\"b\":\"x\\u003cy\"},\n"
        "  \"Later\": \"é\"\n"
        "}";
    ASSERT_TRUE(saveConfig({"New", "", "-x"}).ok());
    EXPECT_EQ(readFile(appData.configFile()),
              "{\n"
              "  \"nick\": \"New\",\n"
              "  \"gamePath\": \"\",\n"
              "  \"params\": \"-x\",\n"
              "  \"lastServer\": \"10.0.0.1:1\",\n"
              "  \"favourites\": [\"a:1\"],\n" +
                  kept);
    ASSERT_TRUE(markFavourite("b:2", true).ok());
    ASSERT_TRUE(saveLastServer("b:2").ok());
    EXPECT_EQ(readFile(appData.configFile()),
              "{\n"
              "  \"nick\": \"New\",\n"
              "  \"gamePath\": \"\",\n"
              "  \"params\": \"-x\",\n"
              "  \"lastServer\": \"b:2\",\n"
              "  \"favourites\": [\"a:1\",\"b:2\"],\n" +
                  kept);
}

TEST(Config, AnOlderFileGainsMarksWithoutChangingShapeAndAnOlderReaderTakesTheNewFile) {
    TemporaryAppData appData;
    const std::string older =
        "{\n"
        "  \"nick\": \"Ann\",\n"
        "  \"gamePath\": \"C:\\\\DayZ\\\\DayZ_x64.exe\",\n"
        "  \"params\": \"-a\"\n"
        "}";
    writeFile(appData.configFile(), older);
    ServerMarks none = loadServerMarks();
    EXPECT_EQ(none.LastServer, "");
    EXPECT_EQ(none.Favourites, std::vector<std::string>{});
    // A file with no marks saves in the shape it always had.
    ASSERT_TRUE(saveConfig(loadConfig()).ok());
    EXPECT_EQ(readFile(appData.configFile()), older);

    ASSERT_TRUE(saveLastServer("127.0.0.1:2302").ok());
    ASSERT_TRUE(markFavourite("127.0.0.1:2402", true).ok());
    ASSERT_TRUE(markFavourite("127.0.0.1:2302", true).ok());
    ASSERT_TRUE(markFavourite("127.0.0.1:2402", true).ok()) << "already there: stays once";
    ServerMarks marks = loadServerMarks();
    EXPECT_EQ(marks.LastServer, "127.0.0.1:2302");
    EXPECT_EQ(marks.Favourites, (std::vector<std::string>{"127.0.0.1:2402", "127.0.0.1:2302"}));
    ASSERT_TRUE(markFavourite("127.0.0.1:2402", false).ok());
    EXPECT_EQ(loadServerMarks().Favourites, std::vector<std::string>{"127.0.0.1:2302"});
    EXPECT_FALSE(markFavourite("", true).ok());

    // An older launcher reads the settings alone, by the same rules, and the marks are keys it
    // does not know: it takes every setting and reports nothing wrong.
    std::string newer = readFile(appData.configFile());
    writeFile(appData.configFile(), newer.substr(0, newer.size() - 2) + newerKeys + "\n}");
    Config seenByOlder{"Survivor", "", ""};
    Status read = readJson(readFile(appData.configFile()), seenByOlder);
    EXPECT_TRUE(read.ok()) << read.error();
    expectConfig(seenByOlder, {"Ann", "C:\\DayZ\\DayZ_x64.exe", "-a"}, "older reader");
    expectConfig(loadConfig(), {"Ann", "C:\\DayZ\\DayZ_x64.exe", "-a"}, "this reader");
}

TEST(Config, MarksOfTheWrongTypeAreDroppedAndTheRestKept) {
    TemporaryAppData appData;
    writeFile(appData.configFile(), R"({"nick":"Ann","lastServer":5,"favourites":["a:1",7]})");
    ServerMarks marks = loadServerMarks();
    EXPECT_EQ(marks.LastServer, "");
    EXPECT_EQ(loadConfig().Nick, "Ann");
    ASSERT_TRUE(markFavourite("b:2", true).ok());
    EXPECT_EQ(loadConfig().Nick, "Ann");
    EXPECT_EQ(loadServerMarks().Favourites.value_or(std::vector<std::string>{}).back(), "b:2");
}

}  // namespace
}  // namespace velmora
