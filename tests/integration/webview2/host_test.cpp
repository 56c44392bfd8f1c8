// The whole WebView2 host path under Wine, against the stand-in runtime that the registry
// values of a test key lead to: window creation, the start-up order, the page served from the
// embedded files, the bridge gate, navigation refusals, minimising, start-up failures and the
// crash.
#include <windows.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "app/window_settings.hpp"
#include "box_answer.hpp"
#include "platform/environment_variables.hpp"
#include "platform/executable_path.hpp"
#include "registry_fixture.hpp"
#include "shell/page_files.hpp"
#include "shell/webview2/webview2_shell.hpp"
#include "shell/webview2/window_frame.hpp"

namespace velmora::shell::webview2 {
namespace {

namespace fs = std::filesystem;
using velmora::testsupport::answerBox;
using velmora::testsupport::TestRuntimeKey;

const std::string origin(pageOrigin);
const std::string page = origin + "/index.html";
const std::string call = R"({"id":1,"method":"GetInfo","args":[]})";
// The escaped slash has to arrive unchanged, which shows that the reply is passed on as it is and
// not parsed and written anew.
const std::string reply = R"({"id":1,"ok":true,"result":"<\/script>done"})";

// Two files of different types, one in a subfolder, are enough to check the lookup by path and the
// content type.
constexpr std::array<PageFile, 2> pageFiles{{
    {"index.html", "text/html; charset=utf-8", "<!doctype html><p>page</p>"},
    {"assets/app.js", "text/javascript; charset=utf-8", "export {}"},
}};

// Declines the installation and records what the player would have been asked or shown. The other
// steps fail if reached, so no test can download or start anything.
class NoInstaller final : public RuntimeInstaller {
  public:
    bool askToInstall(std::string_view) override {
        asked = true;
        return false;
    }
    void showError(std::string_view text) override { shown.emplace_back(text); }
    Result<fs::path> bootstrapperPath() override { return Failure{"unused"}; }
    Status download(const fs::path&) override { return Failure{"unused"}; }
    Status verify(const fs::path&) override { return Failure{"unused"}; }
    Result<unsigned long> runAndWait(const fs::path&) override { return Failure{"unused"}; }
    void remove(const fs::path&) override {}

    bool asked = false;
    std::vector<std::string> shown;
};

// The runtime's side, reached through the stand-in's exports once the shell has loaded it.
struct StandIn {
    using Fire = int (*)(const char*, const char*, const char*);
    using Read = void (*)(char*, int);

    // GetModuleHandleW finds a library only if it is already loaded and does not load it. Build a
    // StandIn inside the startup hook or after a run, not before the shell has loaded the runtime.
    // The detour through void* avoids compiler warnings about casting between unlike function
    // types.
    StandIn() {
        HMODULE module = GetModuleHandleW(L"EmbeddedBrowserWebView.dll");
        fire =
            reinterpret_cast<Fire>(reinterpret_cast<void*>(GetProcAddress(module, "StandInFire")));
        calls =
            reinterpret_cast<Read>(reinterpret_cast<void*>(GetProcAddress(module, "StandInCalls")));
        script = reinterpret_cast<Read>(
            reinterpret_cast<void*>(GetProcAddress(module, "StandInScript")));
    }
    // The reader fills a buffer of 1 MiB whose size it is told; going through c_str() cuts the
    // result at the first zero byte.
    std::string read(Read reader) const {
        std::string text(1 << 20, '\0');
        reader(text.data(), static_cast<int>(text.size()));
        return text.c_str();
    }
    // Takes the token from the script the shell handed to the runtime. 15 is the length of the
    // searched text with its opening quote, and the 64 characters after it are the token. Empty
    // when the script holds no such line.
    std::string token() const {
        std::string source = read(script);
        std::size_t start = source.find("const token = \"");
        return start == std::string::npos ? "" : source.substr(start + 15, 64);
    }
    // Looks up to 200 times, 50 ms apart, so about 10 seconds. The whole log is searched each
    // time, so a line written before the wait began counts too.
    bool waitForCall(const std::string& line) const {
        for (int i = 0; i < 200; ++i) {
            if (read(calls).find(line) != std::string::npos) {
                return true;
            }
            Sleep(50);
        }
        return false;
    }

    Fire fire = nullptr;
    Read calls = nullptr;
    Read script = nullptr;
};

// The registry names a runtime of a good version whose folder holds the stand-in, copied from
// beside this test binary into the layout the runtime installs.
class StandInRuntime : public ::testing::Test {
  protected:
    // Lays out a runtime folder, points the test key at it and prepares the settings. A test may
    // replace the hooks afterwards, but has to do so before run().
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("velmora-runtime-" + std::to_string(GetCurrentProcessId()));
        fs::path target = folder / "120.0.2210.91" / "EBWebView" / "x64";
        fs::create_directories(target);
        // Once loaded, the stand-in stays for the whole process, and so does its copy.
        if (HMODULE loaded = GetModuleHandleW(L"EmbeddedBrowserWebView.dll")) {
            auto reset = reinterpret_cast<void (*)()>(
                reinterpret_cast<void*>(GetProcAddress(loaded, "StandInReset")));
            reset();
        } else {
            fs::copy_file(platform::executablePath()->parent_path() / "EmbeddedBrowserWebView.dll",
                          target / "EmbeddedBrowserWebView.dll",
                          fs::copy_options::overwrite_existing);
        }
        // The version has to equal the folder name used above, as the library is looked for below
        // location and version.
        key.setText(L"pv", L"120.0.2210.91");
        key.setText(L"location", folder.wstring());

        // The launcher's own window settings, with the hooks and the bridge the test's.
        settings = launcherWindowSettings(app, pageFiles);
        settings.shutdown = [this](ShellContext&) { shutdownRan = true; };
        settings.bridge = [this](std::string message, std::function<void(std::string)> answer) {
            {
                // The startup hook reads this list while the run is going on, so access is
                // guarded. The lock is released before the answer is given, so the answer never
                // runs while it is held.
                std::lock_guard guard(lock);
                bridged.push_back(message);
            }
            answer(reply);
        };
    }

    // Blocks until the window loop has ended. Only the test's own key is searched, so a runtime
    // installed on the machine plays no part.
    Status run() { return runWebView2(settings, {{key.key()}, installer}); }

    TestRuntimeKey key{L"runtime"};
    fs::path folder;
    App app;
    WindowSettings settings;
    NoInstaller installer;
    std::mutex lock;
    std::vector<std::string> bridged;
    bool shutdownRan = false;
};

// What the startup hook saw, checked once the run is over. shownBeforeLoad and
// srcdocFrameCancelled start at the failing value, so a hook that did not get that far cannot pass
// them.
struct Outcome {
    int indexServed = 0, assetServed = 0, missingServed = 0, elsewhereServed = 0;
    bool shownBeforeLoad = true, shownAfterLoad = false, replied = false;
    std::size_t bridgedAfterOwnCall = 0;
    int awayCancelled = 0, ownCancelled = 0, dataFrameCancelled = 0, blobFrameCancelled = 0;
    int srcdocFrameCancelled = 1, newWindowHandled = 0;
};

// The hook plays the runtime's part: it fires events, notes the answers and quits. The checks come
// after run(), because a failed ASSERT inside the hook would leave it before context.quit().
TEST_F(StandInRuntime, HostsThePageBehindTheGate) {
    Outcome outcome;
    settings.startup = [&](ShellContext& context) {
        StandIn runtime;
        const std::string token = runtime.token();
        HWND window = FindWindowW(L"VelmoraLauncherWindow", nullptr);
        outcome.indexServed = runtime.fire("resource", page.c_str(), "");
        // The query is no part of the file's name: "/assets/app.js?v=2" must be answered with
        // assets/app.js.
        outcome.assetServed = runtime.fire("resource", (origin + "/assets/app.js?v=2").c_str(), "");
        outcome.missingServed = runtime.fire("resource", (origin + "/missing.css").c_str(), "");
        outcome.elsewhereServed = runtime.fire("resource", "https://elsewhere.example/", "");
        // Read directly before and after the completed event, so the window's appearance can be
        // put down to the page having loaded.
        outcome.shownBeforeLoad = IsWindowVisible(window);
        runtime.fire("completed", "", "");
        outcome.shownAfterLoad = IsWindowVisible(window);

        // A message is the token followed directly by the call's JSON. Waiting for the posted
        // reply makes sure the bridge has been through before its calls are counted.
        runtime.fire("message", page.c_str(), (token + call).c_str());
        outcome.replied = runtime.waitForCall("PostWebMessageAsJson");
        {
            std::lock_guard guard(lock);
            outcome.bridgedAfterOwnCall = bridged.size();
        }
        // Changes one character and keeps the length, so only a comparison of the content can tell
        // the two tokens apart.
        std::string wrongToken = token;
        wrongToken[0] = wrongToken[0] == 'a' ? 'b' : 'a';
        // None of these five may reach the bridge: the right token from a foreign page, a wrong
        // token, no token, the right message sent as JSON instead of text, and a "drag", which
        // carries the token but is no call.
        runtime.fire("message", "https://elsewhere.example/", (token + call).c_str());
        runtime.fire("message", page.c_str(), (wrongToken + call).c_str());
        runtime.fire("message", page.c_str(), call.c_str());
        runtime.fire("jsonMessage", page.c_str(), (token + call).c_str());
        runtime.fire("message", page.c_str(), (token + "drag").c_str());

        // For navigations 1 means cancelled and 0 let through. The page's own address and
        // about:srcdoc frames pass; a blob: frame is stopped even though it names the page's own
        // origin.
        outcome.awayCancelled = runtime.fire("navigation", "https://elsewhere.example/", "");
        outcome.ownCancelled = runtime.fire("navigation", page.c_str(), "");
        outcome.dataFrameCancelled = runtime.fire("frameNavigation", "data:text/html,x", "");
        outcome.blobFrameCancelled =
            runtime.fire("frameNavigation", (std::string("blob:") + origin + "/1").c_str(), "");
        outcome.srcdocFrameCancelled = runtime.fire("frameNavigation", "about:srcdoc", "");
        outcome.newWindowHandled = runtime.fire("newWindow", "", "");
        context.quit();
    };

    Status ran = run();
    ASSERT_TRUE(ran) << ran.error();
    EXPECT_FALSE(installer.asked);
    EXPECT_TRUE(installer.shown.empty());
    EXPECT_TRUE(shutdownRan);
    // The library stays loaded after the run, so its log can still be read.
    StandIn runtime;
    const std::string calls = runtime.read(runtime.calls);
    EXPECT_EQ(calls.find("unexpected"), std::string::npos) << calls;

    // The start-up order: environment with the profile folder, controller in our window, the
    // view set up, the script in place before the start page is loaded.
    // The profile lies in the local application data, never in the roaming one.
    std::string localAppData = platform::environmentVariable("LOCALAPPDATA").value_or("");
    ASSERT_FALSE(localAppData.empty());
    std::vector<std::string> order = {
        "CreateWebViewEnvironmentWithOptionsInternal 1 0 " + localAppData +
            "\\webview2_host_tests.exe no options",
        "CreateCoreWebView2Controller in \"VELMORA — DayZ Launcher\"",
        "settings.AreDefaultContextMenusEnabled=0",
        "settings.AreDevToolsEnabled=0",
        "settings.IsStatusBarEnabled=0",
        "settings.IsZoomControlEnabled=0",
        "settings.AreBrowserAcceleratorKeysEnabled=0",
        "controller.DefaultBackgroundColor=255,20,16,14",
        "add_NavigationStarting",
        "add_FrameNavigationStarting",
        "add_NewWindowRequested",
        "add_WebMessageReceived",
        "add_WebResourceRequested",
        "AddWebResourceRequestedFilter https://velmora.localhost/* 0",
        "add_ProcessFailed",
        "AddScriptToExecuteOnDocumentCreated",
        "Navigate https://velmora.localhost/index.html",
    };
    // Each line is searched for from where the last one was found, so other calls may stand in
    // between but the order must hold. The added line break keeps a line from matching the start
    // of a longer one. After a miss the position stays, so the remaining lines are still judged.
    std::size_t at = 0;
    for (const std::string& line : order) {
        std::size_t found = calls.find(line + "\n", at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << calls;
        at = found == std::string::npos ? at : found;
    }
    EXPECT_EQ(calls.find("settings.IsScriptEnabled"), std::string::npos) << "scripts stay on";

    // The page from the embedded files, with its type and policy; nothing else is served.
    const std::string headers =
        "Cache-Control: no-store\r\nContent-Security-Policy: " + std::string(contentSecurityPolicy);
    EXPECT_EQ(outcome.indexServed, 1);
    EXPECT_NE(calls.find("response 200 OK [Content-Type: text/html; charset=utf-8\r\n" + headers +
                         "] <!doctype html><p>page</p>\n"),
              std::string::npos)
        << calls;
    EXPECT_EQ(outcome.assetServed, 1);
    EXPECT_NE(calls.find("response 200 OK [Content-Type: text/javascript; charset=utf-8\r\n" +
                         headers + "] export {}\n"),
              std::string::npos);
    // A missing file is answered by the host itself, with the same policy headers but no content
    // type and no body.
    EXPECT_EQ(outcome.missingServed, 1);
    EXPECT_NE(calls.find("response 404 Not Found [" + headers + "] \n"), std::string::npos);
    EXPECT_EQ(outcome.elsewhereServed, 1) << "answered, and only with nothing";
    // The foreign address is the last resource asked for, so no 200 may follow it in the log.
    EXPECT_EQ(calls.find("response 200", calls.find("fire resource https://elsewhere.example/")),
              std::string::npos);

    EXPECT_FALSE(outcome.shownBeforeLoad);
    EXPECT_TRUE(outcome.shownAfterLoad);

    // One call through the gate, answered as JSON data; nothing else reached the bridge.
    EXPECT_TRUE(outcome.replied);
    EXPECT_EQ(outcome.bridgedAfterOwnCall, 1u);
    // The list is compared again after the run, which also catches a refused message that arrived
    // late.
    EXPECT_EQ(bridged, std::vector<std::string>{call});
    EXPECT_NE(calls.find("PostWebMessageAsJson " + reply + "\n"), std::string::npos);
    EXPECT_EQ(calls.find("ExecuteScript"), std::string::npos) << "replies are never script";
    EXPECT_EQ(calls.find("PostWebMessageAsString"), std::string::npos);

    EXPECT_EQ(outcome.awayCancelled, 1);
    EXPECT_EQ(outcome.ownCancelled, 0);
    EXPECT_EQ(outcome.dataFrameCancelled, 1);
    EXPECT_EQ(outcome.blobFrameCancelled, 1);
    EXPECT_EQ(outcome.srcdocFrameCancelled, 0);
    EXPECT_EQ(outcome.newWindowHandled, 1);
    EXPECT_NE(calls.find("controller.Close"), std::string::npos);
}

// Holds back a call's answer until the view is being closed, then gives it. The answer must
// neither reach the view nor bring the process down.
TEST_F(StandInRuntime, AReplyAfterQuitIsDropped) {
    std::function<void(std::string)> lateAnswer;
    std::atomic<bool> answered{false};
    settings.bridge = [&](std::string, std::function<void(std::string)> answer) {
        // Kept instead of called, so the hook below decides when the reply comes.
        lateAnswer = std::move(answer);
    };
    settings.startup = [&](ShellContext& context) {
        StandIn runtime;
        runtime.fire("message", page.c_str(), (runtime.token() + call).c_str());
        context.quit();
        // The call's reply comes once the loop has ended and the view is being closed.
        runtime.waitForCall("controller.Close");
        lateAnswer(reply);
        answered = true;
    };
    Status ran = run();
    ASSERT_TRUE(ran) << ran.error();
    // run() can return while the hook is still waiting or answering. The hook uses this test's
    // local variables, so the test must not end before it has finished.
    for (int i = 0; i < 200 && !answered; ++i) {
        Sleep(50);
    }
    ASSERT_TRUE(answered);
    MSG message{};
    // A late reply may still sit in this thread's message queue. Delivering what is left makes a
    // reply that was not dropped show up in the log; otherwise it could go unnoticed.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
    }
    StandIn runtime;
    EXPECT_EQ(runtime.read(runtime.calls).find("PostWebMessageAsJson"), std::string::npos);
}

// The shell ends the whole process after such a crash, so the run takes place in a child process
// and its exit status is the result.
TEST_F(StandInRuntime, ADeadBrowserProcessEndsTheLauncherWithStatusMinusOne) {
    settings.startup = [](ShellContext&) { StandIn().fire("processFailed", "0", ""); };
    // Each way to fail has its own status: 3 for a wrong text, 4 for a box shown before the
    // handler returned, 2 for a run that failed and 0 for one that ended normally. Only -1 passes.
    // The box is answered from a second thread because run() keeps the first one busy.
    EXPECT_EXIT(
        {
            std::thread([] {
                // Checked while the box is up: pressing it ends the process at once.
                answerBox(GetCurrentProcessId(), "VELMORA — DayZ Launcher", IDOK,
                          [](const std::string& said) {
                              if (said !=
                                  "The WebView2 process crashed and the application needs to "
                                  "be restarted.") {
                                  ExitProcess(3);
                              }
                              // The box's modal loop runs only once the runtime's handler has
                              // returned.
                              StandIn runtime;
                              if (runtime.read(runtime.calls).find("handled processFailed") ==
                                  std::string::npos) {
                                  ExitProcess(4);
                              }
                          });
            }).detach();
            Status ran = run();
            std::exit(ran ? 0 : 2);
        },
        ::testing::ExitedWithCode(-1), "");
}

// The same event with kind 2 must show no box and end nothing: the launcher goes on until quit()
// and the shutdown hook still runs.
TEST_F(StandInRuntime, AnUnresponsivePageIsNoCrash) {
    settings.startup = [](ShellContext& context) {
        StandIn().fire("processFailed", "2", "");
        context.quit();
    };
    Status ran = run();
    EXPECT_TRUE(ran) << ran.error();
    EXPECT_TRUE(shutdownRan);
}

// Each `controller.Bounds=` line of the stand-in's log, as left, top, right, bottom.
std::vector<std::array<long, 4>> boundsIn(const std::string& calls) {
    // A log line "controller.Bounds=0,0,1200,800" gives {0, 0, 1200, 800}. A number that cannot be
    // read stays 0.
    std::vector<std::array<long, 4>> all;
    const std::string mark = "controller.Bounds=";
    for (std::size_t at = calls.find(mark); at != std::string::npos;
         at = calls.find(mark, at + 1)) {
        std::array<long, 4> bounds{};
        std::sscanf(calls.c_str() + at + mark.size(), "%ld,%ld,%ld,%ld", &bounds[0], &bounds[1],
                    &bounds[2], &bounds[3]);
        all.push_back(bounds);
    }
    return all;
}

// Minimises and restores the real window from the startup hook, then reads from the log in which
// order the view was hidden, sized and shown.
TEST_F(StandInRuntime, MinimisedTheViewIsHiddenAndRestoredItShowsAgain) {
    bool hidden = false;
    bool shownAgain = false;
    settings.startup = [&](ShellContext& context) {
        StandIn runtime;
        // The window appears only once the page has loaded, so this comes before minimising.
        runtime.fire("completed", "", "");
        context.minimise();
        hidden = runtime.waitForCall("controller.IsVisible=0");
        // The window belongs to the thread that runs the loop; the async call hands over the
        // request without waiting for that thread.
        ShowWindowAsync(FindWindowW(L"VelmoraLauncherWindow", nullptr), SW_RESTORE);
        // waitForCall() will not do here, as the view may have been made visible before it was
        // minimised. Only an IsVisible=1 after the first IsVisible=0 counts.
        for (int i = 0; i < 200 && !shownAgain; ++i) {
            std::string calls = runtime.read(runtime.calls);
            shownAgain = calls.find("controller.IsVisible=1",
                                    calls.find("controller.IsVisible=0")) != std::string::npos;
            Sleep(shownAgain ? 0 : 50);
        }
        context.quit();
    };
    Status ran = run();
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_TRUE(hidden);
    ASSERT_TRUE(shownAgain);

    StandIn runtime;
    const std::string calls = runtime.read(runtime.calls);
    const std::size_t hiddenAt = calls.find("controller.IsVisible=0");
    const std::size_t shownAt = calls.find("controller.IsVisible=1", hiddenAt);
    std::vector<std::array<long, 4>> bounds = boundsIn(calls);
    // At least the first layout and the one after restoring.
    ASSERT_GE(bounds.size(), 2u) << calls;
    // An empty rectangle is allowed, one with its edges swapped is not.
    for (const auto& [left, top, right, bottom] : bounds) {
        EXPECT_LE(left, right) << calls;
        EXPECT_LE(top, bottom) << calls;
    }
    // Minimised, nothing but the hiding; restored, the size first, then the view shown.
    std::vector<std::array<long, 4>> whileHidden =
        boundsIn(calls.substr(hiddenAt, shownAt - hiddenAt));
    // Exactly one size between hiding and showing: none from the minimised window, whose client
    // area is empty, and one from restoring it.
    ASSERT_EQ(whileHidden.size(), 1u) << calls;
    EXPECT_GT(whileHidden[0][2] - whileHidden[0][0], 900) << "the window's whole width again";
}

// Runs the shell on a thread of its own that has already joined the multithreaded apartment. A
// thread cannot change its apartment while it is in one, so the shell must give up before a window
// or hook comes into play.
TEST_F(StandInRuntime, AThreadInAnotherComApartmentIsRefusedWithItsReason) {
    bool started = false;
    settings.startup = [&](ShellContext& context) {
        started = true;
        context.quit();
    };
    Status ran;
    std::thread([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        ran = run();
        CoUninitialize();
    }).join();
    // The thread has been joined, so its result can be read without a lock.
    ASSERT_FALSE(ran);
    EXPECT_TRUE(ran.error().starts_with(
        "the window's thread is already in a multithreaded COM apartment, where the web view "
        "cannot run: "))
        << ran.error();
    EXPECT_EQ(installer.shown, std::vector<std::string>{ran.error()}) << "the player sees why";
    EXPECT_FALSE(started);
    EXPECT_FALSE(shutdownRan);
    EXPECT_EQ(FindWindowW(L"VelmoraLauncherWindow", nullptr), nullptr);
}

TEST_F(StandInRuntime, ARuntimeThatRefusesTheEnvironmentEndsTheRunWithItsError) {
    bool started = false;
    settings.startup = [&](ShellContext&) { started = true; };
    SetEnvironmentVariableW(L"VELMORA_STAND_IN_FAIL_ENVIRONMENT", L"1");
    Status ran = run();
    // Cleared before the first check: a failed ASSERT leaves the test at once, and the variable
    // would then break later tests in this process.
    SetEnvironmentVariableW(L"VELMORA_STAND_IN_FAIL_ENVIRONMENT", nullptr);
    ASSERT_FALSE(ran);
    const std::string prefix = "the web view could not be created: environment: ";
    EXPECT_TRUE(ran.error().starts_with(prefix)) << ran.error();
    EXPECT_GT(ran.error().size(), prefix.size()) << "with the system's own text";
    // One message only, with the same text as the returned error.
    EXPECT_EQ(installer.shown, std::vector<std::string>{ran.error()}) << "the player sees why";
    EXPECT_FALSE(started);
    EXPECT_FALSE(shutdownRan) << "the start-up hook never ran";
    EXPECT_EQ(FindWindowW(L"VelmoraLauncherWindow", nullptr), nullptr) << "the window is gone";
}

TEST(WindowFrame, TheMaximisedOverhangFollowsTheWindowsDpi) {
    // Windows doubles the frame at twice the DPI; Wine scales only part of it. The system
    // DPI's metrics would give the same at both.
    SIZE normal = maximisedOverhang(96);
    // 96 DPI is 100 % scaling and 192 is 200 %. The checks ask only for more, not for double,
    // because the growth differs between the two systems.
    SIZE doubled = maximisedOverhang(192);
    ASSERT_GT(normal.cx, 0);
    ASSERT_GT(normal.cy, 0);
    EXPECT_GT(doubled.cx, normal.cx);
    EXPECT_GT(doubled.cy, normal.cy);
}

}  // namespace
}  // namespace velmora::shell::webview2
