/*
 * Drives the launcher's App both directly and through the JSON bridge, and compares replies as
 * exact text. A message goes through dispatch or startCall to a bound method of App, which calls
 * the matching service in AppServices and turns the outcome into a reply. FakeCommunity supplies
 * services with fixed answers and records some of the calls, while FakeShellContext records window
 * requests and log lines in order. The context reaches App only through startup, so tests that
 * read the log call it first. Services and contexts are declared before the App that uses them, so
 * they outlive it.
 */
#include "app/bridge.hpp"

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <stdexcept>

#include <gtest/gtest.h>

#include "app/bound_methods.hpp"
#include "fake_shell_context.hpp"
#include "temporary_app_data.hpp"

namespace velmora {
namespace {

using testsupport::FakeShellContext;
using testsupport::TemporaryAppData;

// The arguments of one launch as the service received them. The mod list is optional, so an absent
// list can be told from an empty one.
struct LaunchRequest {
    std::string host;
    std::int64_t port = 0;
    std::string nick;
    List<ModInfo> mods;
};

// Services that answer with fixed values and remember what they were asked.
struct FakeCommunity {
    std::vector<LaunchRequest> launches;
    std::vector<DiscordPresence> presences;
    int cleanups = 0;
    int discordCloses = 0;

    // The recording services capture this, so the FakeCommunity must outlive every App built from
    // them.
    AppServices services() {
        AppServices services;
        services.getServers = [] {
            ServerStatus server;
            server.Label = "Velmora Lite #1";
            server.Host = "127.0.0.1";
            server.Port = 2302;
            return std::vector{server};
        };
        // Captures services by value, since the local object is gone by the time this is called.
        // The copy holds what was set up to this point, so getServers has to be assigned first.
        services.getListProgress = [services] {
            ListProgress progress{true, services.getServers(), 1765903200};
            progress.Servers[0].Pending = true;
            return progress;
        };
        services.getServerRules = [](const std::string& host,
                                     std::int64_t queryPort) -> Result<ServerRules> {
            // Only this port answers. For others the error starts with the host, which shows that
            // both arguments arrived in their places.
            if (queryPort != 27016) {
                return Failure{host + ": " + std::string("сервер не сообщил список модов")};
            }
            return ServerRules{{{"1559212036", "CF"}, {"", "Private <pack>"}}, {"Frostline"}, ""};
        };
        services.getInfo = [] { return LauncherInfo{"1.4.0", "1.5.0", true, "https://x/", {}}; };
        services.getUpdateProgress = [] { return UpdateProgress{true, 1 << 20, 0}; };
        services.launchGame = [this](const std::string& host, std::int64_t port,
                                     const std::string& nick, const List<ModInfo>& mods) {
            launches.push_back({host, port, nick, mods});
            return Status{};
        };
        services.detectGame = [] { return Result<std::string>(Failure{"Игра DayZ не найдена"}); };
        services.isGameRunning = [] { return true; };
        // Answers the opposite of its argument, so the reply also proves that the argument was
        // passed on.
        services.waitForGameRunning = [](bool wasRunning) { return !wasRunning; };
        services.stopGame = [] { return Status(Failure{"Процесс игры не найден"}); };
        services.getModProgress = [] { return ModProgress{true, 1, 2, "CF <mod>", 40}; };
        services.setDiscordActivity = [this](const DiscordPresence& presence) {
            presences.push_back(presence);
        };
        services.clearDiscordActivity = [] {};
        // Throws on purpose: the bridge must still answer ok with an empty user.
        services.getSteamUser = []() -> SteamUser { throw std::runtime_error("сбой чтения"); };
        services.cleanupUpdate = [this] { ++cleanups; };
        services.closeDiscord = [this] { ++discordCloses; };
        return services;
    }
};

TEST(Bridge, CallsReplyByTheContract) {
    struct Case {
        const char* message;
        const char* reply;
    };
    const Case cases[] = {
        {R"({"id":1,"method":"GetServers","args":[]})",
         R"({"id":1,"ok":true,"result":[{"label":"Velmora Lite #1","category":"",)"
         R"("host":"127.0.0.1","port":2302,"query":0,"online":false,"name":"","map":"",)"
         R"("players":0,"max":0,"pingMs":0,"queue":0,"timeOfDay":"","firstPersonOnly":false,)"
         R"("battlEye":false,"passworded":false}]})"},
        {R"({"id":2,"method":"GetInfo","args":[]})",
         R"({"id":2,"ok":true,"result":{"currentVersion":"1.4.0","latestVersion":"1.5.0",)"
         R"("updateAvailable":true,"downloadUrl":"https://x/","news":null,"earlierVisitAt":0}})"},
        {R"({"id":3,"method":"IsGameRunning","args":[]})", R"({"id":3,"ok":true,"result":true})"},
        {R"({"id":4,"method":"WaitForGameRunning","args":[true]})",
         R"({"id":4,"ok":true,"result":false})"},
        // Only a server still asked says so.
        {R"({"id":3,"method":"GetListProgress","args":[]})",
         R"({"id":3,"ok":true,"result":{"active":true,"servers":[{"label":"Velmora Lite #1",)"
         R"("category":"","host":"127.0.0.1","port":2302,"query":0,"online":false,"name":"",)"
         R"("map":"","players":0,"max":0,"pingMs":0,"queue":0,"timeOfDay":"",)"
         R"("firstPersonOnly":false,"battlEye":false,"passworded":false,"pending":true}],)"
         R"("earlierVisitAt":1765903200}})"},
        {R"({"id":3,"method":"GetUpdateProgress","args":[]})",
         R"({"id":3,"ok":true,"result":{"active":true,"received":1048576,"total":0}})"},
        {R"({"id":4,"method":"GetModProgress","args":[]})",
         R"({"id":4,"ok":true,"result":{"active":true,"done":1,"total":2,)"
         R"("current":"CF \u003cmod\u003e","pct":40}})"},
        {R"({"id":5,"method":"DetectGame","args":[]})",
         R"({"id":5,"ok":false,"error":"Игра DayZ не найдена"})"},
        {R"({"id":6,"method":"StopGame","args":[]})",
         R"({"id":6,"ok":false,"error":"Процесс игры не найден"})"},
        {R"({"id":7,"method":"ClearDiscordActivity","args":[]})",
         R"({"id":7,"ok":true,"result":null})"},
        {R"({"id":8,"method":"GetSteamUser","args":[]})",
         R"({"id":8,"ok":true,"result":{"steamId":"","nick":"","avatar":""}})"},
        {R"({"id":9,"method":"WinMinimise","args":[]})", R"({"id":9,"ok":true,"result":null})"},
        {R"({"id":10,"method":"LaunchGame","args":["127.0.0.1",2302,"Survivor"]})",
         R"({"id":10,"ok":false,"error":"метод «LaunchGame» ожидает аргументов: 4, получено: 3"})"},
        {R"({"id":11,"method":"GetInfo","args":[1]})",
         R"({"id":11,"ok":false,"error":"метод «GetInfo» ожидает аргументов: 0, получено: 1"})"},
        {R"({"id":12,"method":"LaunchGame","args":["h","2302","n",[]]})",
         R"({"id":12,"ok":false,"error":"аргумент 2: неверный тип значения в JSON: )"
         R"(ожидалось целое число, получено: строка"})"},
        {R"({"id":13,"method":"SetDiscordActivity","args":[{"details":"x","startTs":1.5}]})",
         R"({"id":13,"ok":false,"error":"аргумент 1: неверный тип значения «startTs» в JSON: )"
         R"(ожидалось целое число, получено: число 1.5"})"},
        {R"({"id":14,"method":"LaunchGame","args":["h",1,"n",{"id":"1"}]})",
         R"({"id":14,"ok":false,"error":"аргумент 4: неверный тип значения в JSON: )"
         R"(ожидалось массив, получено: объект"})"},
        {R"({"id":15,"method":"startup","args":[]})",
         R"({"id":15,"ok":false,"error":"неизвестный метод «startup»"})"},
        {R"({"id":16,"method":"GetInfo"})",
         R"({"id":16,"ok":false,"error":"аргументы вызова должны быть массивом JSON"})"},
        {R"({"id":17,"method":"GetServerRules","args":["127.0.0.1",27016]})",
         R"({"id":17,"ok":true,"result":{"mods":[{"id":"1559212036","name":"CF"},)"
         R"({"id":"","name":"Private \u003cpack\u003e"}],"dlc":["Frostline"],"description":""}})"},
        {R"({"id":18,"method":"GetServerRules","args":["10.0.0.9",27017]})",
         R"({"id":18,"ok":false,"error":"10.0.0.9: сервер не сообщил список модов"})"},
        {R"({"id":19,"method":"GetServerRules","args":["10.0.0.9"]})",
         R"({"id":19,"ok":false,"error":"метод «GetServerRules» ожидает аргументов: 2, получено: 1"})"},
        {R"({"method":"WinClose","args":[]})", R"({"id":null,"ok":true,"result":null})"},
        {R"([1,2])",
         R"({"id":null,"ok":false,"error":"сообщение моста должно быть объектом JSON"})"},
    };
    FakeCommunity community;
    // startup is not called, so there is no context; the window calls below still answer ok.
    App app(community.services());
    for (const Case& c : cases) {
        EXPECT_EQ(dispatch(app, c.message), c.reply) << c.message;
    }
    // The three bad LaunchGame messages fail on the argument count, on a string for the port and
    // on an object for the list. The recorder stays empty, so all arguments are checked before the
    // service is called.
    EXPECT_TRUE(community.launches.empty()) << "a call that fails its checks never runs";
    EXPECT_TRUE(community.presences.empty());
}

TEST(Bridge, ArgumentsReachTheMethodReadByTheRules) {
    FakeCommunity community;
    App app(community.services());
    // The mod's keys are "id" and "Name", which differ in case, and both are read.
    EXPECT_EQ(dispatch(app, R"({"id":1,"method":"LaunchGame","args":)"
                            R"(["10.0.0.1",2402,"Ник",[{"id":"123","Name":"CF"}]]})"),
              R"({"id":1,"ok":true,"result":null})");
    // Four nulls still count as four arguments, so the call goes through with empty values.
    EXPECT_EQ(dispatch(app, R"({"id":2,"method":"LaunchGame","args":[null,null,null,null]})"),
              R"({"id":2,"ok":true,"result":null})");
    EXPECT_EQ(dispatch(app, R"({"id":3,"method":"SetDiscordActivity","args":)"
                            R"([{"details":"На сервере","startTs":0}]})"),
              R"({"id":3,"ok":true,"result":null})");

    // Stops the test here if a launch is missing, since the lines below index into the list.
    ASSERT_EQ(community.launches.size(), 2u);
    const LaunchRequest& first = community.launches[0];
    EXPECT_EQ(first.host, "10.0.0.1");
    EXPECT_EQ(first.port, 2402);
    EXPECT_EQ(first.nick, "Ник");
    ASSERT_TRUE(first.mods.has_value());
    ASSERT_EQ(first.mods->size(), 1u);
    EXPECT_EQ((*first.mods)[0].ID, "123");
    EXPECT_EQ((*first.mods)[0].Name, "CF");
    EXPECT_FALSE(community.launches[1].mods.has_value()) << "null makes the list absent";
    ASSERT_EQ(community.presences.size(), 1u);
    EXPECT_EQ(community.presences[0].Details, "На сервере");
    EXPECT_EQ(community.presences[0].StartTs, 0);
}

// Every method without a service: those that can fail say so; the others answer their empty
// value and log why.
TEST(Bridge, MethodsWhosePartsAreMissing) {
    // The reply is kept without its opening id, which is the same for every call; the loop puts it
    // back in front.
    struct Case {
        const char* method;
        const char* args;
        const char* reply;
    };
    const Case cases[] = {
        {"GetServers", "[]", R"("ok":true,"result":[])"},
        {"GetInfo", "[]",
         R"("ok":true,"result":{"currentVersion":"","latestVersion":"","updateAvailable":false,)"
         R"("downloadUrl":"","news":null,"earlierVisitAt":0})"},
        {"GetListProgress", "[]",
         R"("ok":true,"result":{"active":false,"servers":[],"earlierVisitAt":0})"},
        {"GetUpdateProgress", "[]",
         R"("ok":true,"result":{"active":false,"received":0,"total":0})"},
        {"IsGameRunning", "[]", R"("ok":true,"result":false)"},
        {"WaitForGameRunning", "[true]", R"("ok":true,"result":false)"},
        {"GetSteamUser", "[]", R"("ok":true,"result":{"steamId":"","nick":"","avatar":""})"},
        {"GetModProgress", "[]",
         R"("ok":true,"result":{"active":false,"done":0,"total":0,"current":"","pct":0})"},
        {"CancelLaunch", "[]", R"("ok":true,"result":null)"},
        {"SetDiscordActivity", "[{}]", R"("ok":true,"result":null)"},
        {"ClearDiscordActivity", "[]", R"("ok":true,"result":null)"},
        {"PerformUpdate", "[]",
         R"("ok":false,"error":"Функция «PerformUpdate» недоступна в этой сборке лаунчера")"},
        {"LaunchGame", R"(["h",1,"n",[]])",
         R"("ok":false,"error":"Функция «LaunchGame» недоступна в этой сборке лаунчера")"},
        {"DetectGame", "[]",
         R"("ok":false,"error":"Функция «DetectGame» недоступна в этой сборке лаунчера")"},
        {"StopGame", "[]",
         R"("ok":false,"error":"Функция «StopGame» недоступна в этой сборке лаунчера")"},
        {"GetServerRules", R"(["127.0.0.1",27016])",
         R"("ok":false,"error":"Функция «GetServerRules» недоступна в этой сборке лаунчера")"},
        {"GetLaunchNotice", "[]", R"("ok":true,"result":"")"},
        {"GetWorkshopItems", "[]",
         R"("ok":false,"error":"Функция «GetWorkshopItems» недоступна в этой сборке лаунчера")"},
        {"RemoveUnusedMods", "[]",
         R"("ok":false,"error":"Функция «RemoveUnusedMods» недоступна в этой сборке лаунчера")"},
        {"OpenLogFolder", "[]",
         R"("ok":false,"error":"Функция «OpenLogFolder» недоступна в этой сборке лаунчера")"},
        {"CopyDiagnostics", "[]",
         R"("ok":false,"error":"Функция «CopyDiagnostics» недоступна в этой сборке лаунчера")"},
    };
    FakeShellContext context;
    // No services at all, so each call finds its own one unset.
    App app;
    // Gives App the context its log lines go to. The exact comparison at the end also shows that
    // startup logs nothing of its own here.
    app.startup(context);
    std::vector<std::string> expectedLog;
    for (const Case& c : cases) {
        const std::string method = c.method;
        EXPECT_EQ(dispatch(app, R"({"id":1,"method":")" + method + R"(","args":)" + c.args + "}"),
                  std::string(R"({"id":1,)") + c.reply + "}");
        // An ok reply hides that the service is missing, so the log has to tell it. A reply with
        // an error already carries the reason and must not add a log line.
        if (std::string_view(c.reply).starts_with(R"("ok":true)")) {
            expectedLog.push_back("log " + method + " answered its empty value: Функция «" +
                                  method + "» недоступна в этой сборке лаунчера");
        }
    }
    EXPECT_EQ(context.requests(), expectedLog);
}

// The noreturn mark lets the lambdas below declare a result type and yet have no return statement.
[[noreturn]] void failService() {
    throw std::runtime_error("сбой службы");
}

// Calls App directly, without the bridge, so it is App itself that must catch what a service
// throws. Nothing may escape from these methods, and each failure leaves one log line with the
// method's name and the cause.
TEST(App, NeverFailingMethodsWhoseServiceThrowsAnswerTheirEmptyValue) {
    AppServices services;
    services.getServers = []() -> std::vector<ServerStatus> { failService(); };
    services.getInfo = []() -> LauncherInfo { failService(); };
    services.isGameRunning = []() -> bool { failService(); };
    services.getSteamUser = []() -> SteamUser { failService(); };
    services.getModProgress = []() -> ModProgress { failService(); };
    services.setDiscordActivity = [](const DiscordPresence&) { failService(); };
    // An int is not a std::exception and has no what(), so it can only be caught by a general
    // handler and is logged as an exception of unknown type.
    services.clearDiscordActivity = [] { throw 42; };
    FakeShellContext context;
    App app(std::move(services));
    app.startup(context);

    EXPECT_TRUE(app.GetServers().empty());
    EXPECT_FALSE(app.GetInfo().News.has_value());
    EXPECT_FALSE(app.IsGameRunning());
    EXPECT_EQ(app.GetSteamUser().SteamID, "");
    EXPECT_FALSE(app.GetModProgress().Active);
    app.SetDiscordActivity(DiscordPresence{});
    app.ClearDiscordActivity();

    const std::string cause = " answered its empty value: сбой службы";
    // The log lines follow the order of the calls above.
    EXPECT_EQ(
        context.requests(),
        (std::vector<std::string>{
            "log GetServers" + cause, "log GetInfo" + cause, "log IsGameRunning" + cause,
            "log GetSteamUser" + cause, "log GetModProgress" + cause,
            "log SetDiscordActivity" + cause,
            "log ClearDiscordActivity answered its empty value: an exception of unknown type"}));
}

// Compares name, argument count and order with the whole table. Adding, removing or moving a bound
// method, or changing how many arguments it takes, has to be matched here.
TEST(Bridge, BindsExactlyTheThirtyMethods) {
    std::vector<std::pair<std::string, std::size_t>> table;
    for (const BoundMethod& method : boundMethods()) {
        table.emplace_back(method.name, method.arity);
    }
    std::vector<std::pair<std::string, std::size_t>> expected{
        {"GetServers", 0},
        {"GetListProgress", 0},
        {"GetServerRules", 2},
        {"GetInfo", 0},
        {"PerformUpdate", 0},
        {"GetUpdateProgress", 0},
        {"LaunchGame", 4},
        {"LaunchGameWithRules", 5},
        {"DetectGame", 0},
        {"IsGameRunning", 0},
        {"WaitForGameRunning", 1},
        {"StopGame", 0},
        {"GetSteamUser", 0},
        {"GetModProgress", 0},
        {"CancelLaunch", 0},
        {"SetDiscordActivity", 1},
        {"ClearDiscordActivity", 0},
        {"WinMinimise", 0},
        {"WinClose", 0},
        {"WinMaximise", 0},
        {"OpenURL", 1},
        {"GetConfig", 0},
        {"SaveConfig", 1},
        {"GetServerMarks", 0},
        {"SetFavourite", 2},
        {"GetLaunchNotice", 0},
        {"GetWorkshopItems", 0},
        {"RemoveUnusedMods", 0},
        {"OpenLogFolder", 0},
        {"CopyDiagnostics", 0},
    };
    EXPECT_EQ(table, expected);
}

TEST(Bridge, SaveConfigWithoutParamsSavesItEmpty) {
    TemporaryAppData appData;
    App app;
    EXPECT_EQ(dispatch(app, R"({"id":1,"method":"SaveConfig","args":)"
                            R"([{"nick":"A&B","gamePath":"C:\\DayZ\\DayZ_x64.exe"}]})"),
              R"({"id":1,"ok":true,"result":null})");
    EXPECT_EQ(dispatch(app, R"({"id":2,"method":"GetConfig","args":[]})"),
              R"({"id":2,"ok":true,"result":{"nick":"A\u0026B",)"
              R"("gamePath":"C:\\DayZ\\DayZ_x64.exe","params":""}})");
}

TEST(Bridge, TwoSlowCallsRunAtTheSameTime) {
    // Each call waits until both have started; were calls queued, neither would finish.
    std::mutex mutex;
    // Shared by both calls: running is changed and read only under the mutex, and each arrival
    // wakes whoever is already waiting.
    std::condition_variable changed;
    int running = 0;
    AppServices services;
    services.isGameRunning = [&] {
        std::unique_lock lock(mutex);
        ++running;
        changed.notify_all();
        // Waiting releases the lock, which lets the second call in. The result is the predicate's
        // value, so it is false on a timeout: if the calls ran one after the other, the first
        // would give up after 10 seconds and answer false, failing the comparison below.
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return running == 2; });
    };
    App app(std::move(services));

    // Carry the replies from the callbacks back to the test.
    std::promise<std::string> first, second;
    startCall(app, R"({"id":1,"method":"IsGameRunning","args":[]})",
              [&](std::string reply) { first.set_value(std::move(reply)); });
    startCall(app, R"({"id":2,"method":"IsGameRunning","args":[]})",
              [&](std::string reply) { second.set_value(std::move(reply)); });
    // A future may be taken after the value was set, because the promise keeps it, so a call that
    // finishes early loses nothing.
    std::future<std::string> firstReply = first.get_future(), secondReply = second.get_future();
    // Longer than the 10 seconds inside the service, so a call that times out there still delivers
    // its false reply and fails on content, not on waiting.
    ASSERT_EQ(firstReply.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    ASSERT_EQ(secondReply.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(firstReply.get(), R"({"id":1,"ok":true,"result":true})");
    EXPECT_EQ(secondReply.get(), R"({"id":2,"ok":true,"result":true})");
}

// The expected list at the end holds each request in order. Calls made before startup leave no
// trace in it, not even later, so they are dropped and not queued.
TEST(App, WindowMethodsWaitForStartupThenGoThroughTheContext) {
    FakeCommunity community;
    FakeShellContext context;
    AppServices services = community.services();
    // The services are built before the App they call back into, so the clean-up goes through a
    // pointer that is filled in once the App exists.
    App* self = nullptr;
    // The clean-up runs after the context is stored, so it can already reach the window.
    services.cleanupUpdate = [&] {
        // This lambda replaces the clean-up of FakeCommunity, so it has to keep the count itself.
        ++community.cleanups;
        self->WinMinimise();
    };
    // The first update succeeds and makes way for the new version; the second does not.
    int updates = 0;
    services.performUpdate = [&] {
        return ++updates == 1 ? Status{} : Status(Failure{"не удалось скачать обновление: 404"});
    };
    App app(std::move(services));
    // Must be set before startup, which runs the clean-up and so uses the pointer.
    self = &app;

    app.WinClose();
    app.OpenURL("https://example.org/");
    EXPECT_TRUE(context.requests().empty());

    app.startup(context);
    // The clean-up has already run when startup returns, and its minimise is the first request in
    // the list.
    EXPECT_EQ(community.cleanups, 1);
    app.WinMaximise();
    app.WinMaximise();
    app.OpenURL("https://discord.example/invite");
    // A refused link completes normally, and only the log hears of it.
    app.OpenURL("javascript:history.back");
    // A successful update asks the window to quit, a failed one does not. The list ends in two
    // quits: one from the first update, one from WinClose.
    EXPECT_TRUE(app.PerformUpdate().ok());
    EXPECT_FALSE(app.PerformUpdate().ok());
    app.WinClose();
    app.shutdown(context);

    EXPECT_EQ(
        context.requests(),
        (std::vector<std::string>{
            "minimise", "toggleMaximise", "toggleMaximise", "open https://discord.example/invite",
            R"(log refused to open link "javascript:history.back": scheme javascript is not opened)",
            "quit", "quit"}));
    // shutdown closes Discord once and adds no request to the context.
    EXPECT_EQ(community.discordCloses, 1);
}

}  // namespace
}  // namespace velmora
