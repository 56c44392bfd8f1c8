/*
 * Checks the launcher from outside, through scripts run in its page, WebDriver commands and the
 * text of `driver.log`. One session serves the whole suite: it is started once in a temporary
 * folder, and the tests share its page, window and log. What a test leaves behind is therefore
 * seen by the next one, which is why some of them put the view or a field back. Effects that
 * arrive later are polled for with `waitFor` and a time limit instead of being read once.
 */
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "launcher_session.hpp"

namespace velmora {
namespace {

using testsupport::LauncherSession;
using testsupport::readFile;
using testsupport::waitFor;
using testsupport::WebDriver;

// The launcher's real window, driven by WebKitWebDriver. Its home, settings, web profile and
// runtime folder are a fresh folder, so it meets no Steam, game or Discord of this machine.
class LauncherWindow : public ::testing::Test {
  protected:
    // The variables are set before the session is made, because a child process gets the
    // environment as it stands when it starts. The random number in the folder's name keeps runs
    // side by side apart.
    static void SetUpTestSuite() {
        folder_ = std::filesystem::temp_directory_path() /
                  ("velmora-window-test-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder_ / "run");
        setenv("HOME", folder_.c_str(), 1);
        setenv("AppData", folder_.c_str(), 1);
        setenv("XDG_DATA_HOME", folder_.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (folder_ / "run").c_str(), 1);
        session_ = std::make_unique<LauncherSession>(folder_);
        // When the start failed, `driver_` stays null and the session is kept, so that `SetUp` can
        // still ask it for the reason.
        if (session_->started()) {
            driver_ = &session_->driver();
        }
    }

    // `driver_` points into the session, so it is cleared first, and the folder is removed only
    // after the session is gone. The error code keeps a failed removal from throwing.
    static void TearDownTestSuite() {
        driver_ = nullptr;
        session_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // A fatal failure in `SetUp` makes GoogleTest skip the test's body, so the tests can use
    // `driver_` without checking it.
    void SetUp() override { ASSERT_TRUE(driver_) << session_->problem(); }

    static nlohmann::json run(const std::string& script) { return session_->run(script); }

    static inline std::filesystem::path folder_;
    static inline std::unique_ptr<LauncherSession> session_;
    static inline WebDriver* driver_ = nullptr;
};

TEST_F(LauncherWindow, ShowsThePageFromTheEmbeddedFiles) {
    EXPECT_EQ(driver_->session("GET", "/url"), "velmora://app/index.html");
    EXPECT_EQ(driver_->session("GET", "/title"), "VELMORA — DayZ Launcher");
    nlohmann::json loaded = run(R"(
        return {
          resources: Array.from(document.querySelectorAll("script[src], link[rel=stylesheet]"))
                          .map((element) => element.src || element.href),
          styleSheets: document.styleSheets.length,
          bridge: typeof window.velmora?.call,
        };)");
    for (const auto& resource : loaded["resources"]) {
        EXPECT_TRUE(resource.get<std::string>().starts_with("velmora://app/")) << resource;
    }
    EXPECT_GE(loaded["styleSheets"], 1);
    EXPECT_EQ(loaded["bridge"], "function");
}

TEST_F(LauncherWindow, BridgeCallsRoundTripAsData) {
    // A result that would do harm if it were ever spliced into script text.
    nlohmann::json saved = driver_->executeAsync(R"(
        const nick = "\"); window.injected = 1; //</script><script>window.injected = 2</script>";
        window.velmora.call("SaveConfig", [{ nick, gamePath: "C:\\DayZ\\DayZ_x64.exe" }])
          .then(() => window.velmora.call("GetConfig", []))
          .then((config) => done({ config, injected: window.injected ?? null }),
                (error) => done({ error }));)");
    EXPECT_EQ(saved["config"]["nick"],
              "\"); window.injected = 1; //</script><script>window.injected = 2</script>");
    EXPECT_EQ(saved["config"]["gamePath"], "C:\\DayZ\\DayZ_x64.exe");
    // The saved object had no `params`, yet the config read back has it as an empty string.
    EXPECT_EQ(saved["config"]["params"], "");
    EXPECT_TRUE(saved["injected"].is_null());

    // Three arguments go to a method that wants four. The second callback reports the rejection,
    // and `type` shows that the page gets a plain string and not an Error object.
    nlohmann::json failed = driver_->executeAsync(R"(
        window.velmora.call("LaunchGame", ["127.0.0.1", 2302, "Survivor"])
          .then((result) => done({ result }), (error) => done({ type: typeof error, error }));)");
    EXPECT_EQ(failed["type"], "string");
    EXPECT_EQ(failed["error"], "метод «LaunchGame» ожидает аргументов: 4, получено: 3");
}

TEST_F(LauncherWindow, RefusesCallsFromAnotherOrigin) {
    // A sandboxed frame has an origin of its own and can reach the message channel, but not
    // the token that the launcher's page keeps. The page's policy lets no inline script run in
    // it, so the test's own script is run there through WebDriver.
    run(R"(
        const frame = document.createElement("iframe");
        frame.sandbox = "allow-scripts";
        frame.srcdoc = "<p>elsewhere</p>";
        document.body.appendChild(frame);)");
    // The frame has to be counted by the page before the driver can switch to it by index.
    ASSERT_TRUE(waitFor([] { return run("return frames.length") == 1; }, std::chrono::seconds(10)));
    // From here the session's scripts run inside the first child frame, until the switch to a null
    // id brings them back to the top page.
    driver_->session("POST", "/frame", {{"id", 0}});
    nlohmann::json outcome = driver_->executeAsync(R"(
        const channel = window.webkit?.messageHandlers?.velmora;
        if (!channel) {
          done("unreachable");
        } else {
          channel.postMessage('{"id":1,"method":"WinClose","args":[]}')
            .then((reply) => done("accepted " + reply), (error) => done("refused " + error));
        })");
    driver_->session("POST", "/frame", {{"id", nullptr}});
    // The shell answers a refused message with nothing, as the Windows shell does; WebKit then
    // settles the sender's promise with no value.
    EXPECT_EQ(outcome, "accepted undefined");
    // The message asked for `WinClose`, so a page that still answers shows the call wasn't carried
    // out. The log line then tells that it was turned down and did not just get lost.
    EXPECT_EQ(driver_->session("GET", "/url"), "velmora://app/index.html") << "still open";
    EXPECT_NE(readFile(folder_ / "driver.log")
                  .find("refused a bridge call from outside the launcher's page"),
              std::string::npos);
}

TEST_F(LauncherWindow, PageRunsUnderItsContentSecurityPolicy) {
    // The listener is added before the script element, or the violation could be missed. The
    // answer is given from a timeout so that an event queued by the insertion can be delivered
    // first.
    nlohmann::json outcome = driver_->executeAsync(R"(
        const violations = [];
        document.addEventListener("securitypolicyviolation",
                                  (event) => violations.push(event.violatedDirective));
        const script = document.createElement("script");
        script.textContent = "window.inlineRan = true";
        document.head.appendChild(script);
        setTimeout(() => done({
          inlineRan: window.inlineRan ?? false,
          violations,
          mounted: document.querySelector(".titlebar") !== null,
          styled: getComputedStyle(document.body).backgroundColor,
        }), 0);)");
    EXPECT_EQ(outcome["inlineRan"], false) << outcome;
    ASSERT_EQ(outcome["violations"].size(), 1u) << outcome;
    // Only the start is compared, as an engine may name the narrower `script-src-elem` directive.
    EXPECT_TRUE(outcome["violations"][0].get<std::string>().starts_with("script-src")) << outcome;
    EXPECT_EQ(outcome["mounted"], true) << "the page's own script runs";
    EXPECT_EQ(outcome["styled"], "rgb(20, 16, 14)") << "the page's own style sheet applies";
}

TEST_F(LauncherWindow, RefusesFramesAndNavigationAwayFromThePage) {
    const std::string driverLog = (folder_ / "driver.log").string();
    // Matches the start of an address only, because a blob address ends in an identifier made up
    // at run time. The log is read afresh on each try, since the refusal is written some time
    // after the page asked.
    auto refused = [&](const std::string& start) {
        return waitFor(
            [&] {
                return readFile(driverLog).find("refused to load \"" + start) != std::string::npos;
            },
            std::chrono::seconds(10));
    };
    run(R"(
        for (const source of ["https://velmora.invalid/frame", "data:text/html,frame",
                              URL.createObjectURL(new Blob(["frame"],
                                                           { type: "text/html" }))]) {
          const frame = document.createElement("iframe");
          frame.src = source;
          document.body.appendChild(frame);
        })");
    EXPECT_TRUE(refused("https://velmora.invalid/frame"));
    EXPECT_TRUE(refused("data:text/html,frame"));
    EXPECT_TRUE(refused("blob:velmora://app/"));
    nlohmann::json frames = run(R"(
        return Array.from(document.querySelectorAll("iframe"),
                          (frame) => frame.contentDocument?.body?.textContent ?? "");)");
    // One empty string for each of the three frames, so this also fixes how many frames the page
    // holds at this point.
    EXPECT_EQ(frames, nlohmann::json({"", "", ""})) << "no frame loaded its content";

    for (const char* target : {"https://velmora.invalid/page", "data:text/html,page", "blob:"}) {
        std::string address = target;
        if (address == "blob:") {
            run(R"(window.location.href = URL.createObjectURL(
                       new Blob(["<p>page</p>"], { type: "text/html" }));)");
            address = "blob:velmora://app/";
        } else {
            // `dump` puts the address in quotes and escapes it, which makes it a valid JavaScript
            // string literal.
            run("window.location.href = " + nlohmann::json(address).dump() + ";");
        }
        EXPECT_TRUE(refused(address)) << address;
        EXPECT_EQ(driver_->session("GET", "/url"), "velmora://app/index.html") << address;
    }
    EXPECT_EQ(run("return typeof window.velmora?.call"), "function") << "the page is still there";
}

// A controller reaches the page through the Gamepad API, which the engine offers only to a
// secure page: the launcher's own scheme counts as one.
TEST_F(LauncherWindow, OffersTheGamepadApi) {
    // A missing function gives "none", while a real array gives "[object Array]" even when no
    // controller is connected, so the test needs no hardware.
    nlohmann::json offered = run(R"(
        const reading = typeof navigator.getGamepads === "function" ? navigator.getGamepads() : null;
        return {
          secure: window.isSecureContext,
          reading: reading === null ? "none" : Object.prototype.toString.call(reading),
          announced: "ongamepadconnected" in window,
        };)");
    EXPECT_EQ(offered, nlohmann::json(
                           {{"secure", true}, {"reading", "[object Array]"}, {"announced", true}}));
}

// The Deck's screen, 1280 by 800 at scale 1: in this engine too, no view is wider than the
// window, and the keys switch between them.
TEST_F(LauncherWindow, EveryViewFitsTheDecksScreen) {
    namespace key = testsupport::key;
    driver_->session("POST", "/window/rect", {{"width", 1280}, {"height", 800}});
    // The page's own size is asserted, not just the window's: the overflow measurements below mean
    // nothing if the page is wider or narrower than 1280.
    ASSERT_EQ(run("return [window.innerWidth, window.innerHeight]"), nlohmann::json({1280, 800}));
    // Lists the class names of elements that stick out of the window sideways or that scroll
    // sideways themselves. Half a pixel is allowed for rounding: at a width of 1280, a right edge
    // at 1280.4 passes and one at 1281 is listed. Boxes without width are skipped, as are inputs
    // and whatever lies in `.glow` or `.wall`.
    constexpr const char* layout = R"(
        const wide = [];
        for (const element of document.querySelectorAll(".app *")) {
          if (element.closest(".glow, .wall, input") !== null) continue;
          const box = element.getBoundingClientRect();
          const overflow = getComputedStyle(element).overflowX;
          if (box.width > 0 && (box.right > window.innerWidth + 0.5 || box.left < -0.5 ||
              ((overflow === "auto" || overflow === "scroll") &&
               element.scrollWidth > element.clientWidth))) {
            wide.push(element.className);
          }
        }
        return { view: document.querySelector(".hero h1")?.textContent, wide };)";
    // The order is that of the views: the page must be on the first one when the loop starts, and
    // the keys pressed at the end of each round lead to the next.
    for (const char* view : {"Выбери сервер и заходи", "Новости", "Настройки"}) {
        nlohmann::json seen;
        EXPECT_TRUE(
            waitFor([&] { return (seen = run(layout))["view"] == view; }, std::chrono::seconds(10)))
            << seen;
        EXPECT_EQ(seen["wide"], nlohmann::json::array()) << view;
        EXPECT_TRUE(driver_->pressTogether({key::control, key::pageDown}));
    }
}

// The page's own access to the clipboard may be refused on the launcher's scheme, so the window
// writes it: what "Скопировать сведения" copied is what a paste into the page then gives.
TEST_F(LauncherWindow, CopiedDiagnosticsReachTheSystemsClipboard) {
    namespace key = testsupport::key;
    ASSERT_TRUE(driver_->click("//*[contains(@class, 'navitem')][contains(., 'Настройки')]"));
    ASSERT_TRUE(driver_->click("//button[contains(@class, 'btn-copy-info')]"));
    nlohmann::json said;
    // The paste must wait for this message, as the copy finishes some time after the click
    // returns.
    EXPECT_TRUE(waitFor(
        [&] {
            return (said = run("return document.querySelector('.log-msg')?.textContent")) ==
                   "Скопировано";
        },
        std::chrono::seconds(20)))
        << said;
    // The keys go to whatever has the focus, so the field is focused, and it is emptied first so
    // that the text found there can only come from the paste.
    run(R"(
        const field = document.querySelector("input.params");
        field.value = "";
        field.focus();)");
    EXPECT_TRUE(driver_->pressTogether({key::control, "v"}));
    nlohmann::json pasted;
    EXPECT_TRUE(waitFor(
        [&] {
            pasted = run("return document.querySelector('input.params').value");
            // `run` may answer with something other than a string, and `get` would throw on that;
            // the type check turns it into another try.
            return pasted.is_string() && pasted.get<std::string>().starts_with("Лаунчер: ");
        },
        std::chrono::seconds(10)))
        << pasted;
    // `dump` leaves Cyrillic letters as they are by default, so the heading can be searched for in
    // the JSON text.
    EXPECT_NE(pasted.dump().find("Журнал (последние строки):"), std::string::npos) << pasted;
    // Puts the shared page back for later tests: an empty field and the view for playing.
    run(R"(document.querySelector("input.params").value = "";)");
    EXPECT_TRUE(driver_->click("//*[contains(@class, 'navitem')][contains(., 'Играть')]"));
}

TEST_F(LauncherWindow, WinCloseWhileACallIsPendingEndsTheLauncher) {
    // The server list takes a while to gather; its reply comes after the quit and is dropped.
    run(R"(
        window.velmora.call("GetServers", []);
        window.velmora.call("WinClose", []);)");
    EXPECT_TRUE(waitFor(
        [&] {
            return readFile(folder_ / "driver.log").find("velmora-launcher: ended") !=
                   std::string::npos;
        },
        std::chrono::seconds(20)));
}

TEST_F(LauncherWindow, CannotBeShrunkBelowTheMinimum) {
    // A size above the minimum is granted exactly, which shows that resizing works at all. Without
    // this, the second half could pass on a window that ignores every request.
    driver_->session("POST", "/window/rect", {{"width", 1000}, {"height", 700}});
    nlohmann::json rect = driver_->session("GET", "/window/rect");
    EXPECT_EQ(rect["width"], 1000) << rect;
    EXPECT_EQ(rect["height"], 700) << rect;

    driver_->session("POST", "/window/rect", {{"width", 500}, {"height", 400}});
    rect = driver_->session("GET", "/window/rect");
    // Each side is held at its own minimum: 500 becomes 960 and 400 becomes 680.
    EXPECT_EQ(rect["width"], 960) << rect;
    EXPECT_EQ(rect["height"], 680) << rect;
}

}  // namespace
}  // namespace velmora
