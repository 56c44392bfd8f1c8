// One launch from the player's chair: the launcher's real window on the demo machine (community
// service and game servers, Steam with a signed-in account and its Workshop, the game, Discord),
// driven by WebKitWebDriver. Every wait is a bounded poll with a generous limit; where the test
// must see a moment of the download, the fake Steam holds it there until the test has seen it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "demo_machine.hpp"
#include "demo_workshop.hpp"
#include "launcher_session.hpp"
#include "platform/processes.hpp"
#include "steam/memory_map_notice.hpp"
#include "velmora/build_settings.hpp"

namespace velmora {
namespace {

using devstack::DemoMachine;
using testsupport::LauncherSession;
using testsupport::waitFor;

constexpr std::chrono::seconds patience{60};

// What the player sees of the list and the action bar, whitespace folded, and where the focus
// is: "card " and its label for a server card.
constexpr const char* pageSnapshot = R"(
    const text = (element) => element?.textContent.replace(/\s+/g, " ").trim() ?? "";
    const bar = document.querySelector(".actionbar");
    const button = bar?.querySelector("button.play, button.stop");
    const active = document.activeElement === document.body ? null : document.activeElement;
    return {
      focused: active?.matches(".srv") ? "card " + text(active.querySelector(".srv-name > span"))
                                       : text(active),
      ring: active ? getComputedStyle(active).outlineStyle + " " +
                     getComputedStyle(active).outlineColor : "",
      servers: Array.from(document.querySelectorAll(".srv"), (card) => ({
        label: text(card.querySelector(".srv-name > span")),
        badge: text(card.querySelector(".badge")),
        sub: text(card.querySelector(".srv-sub")),
        players: text(card.querySelector(".players")),
        tags: Array.from(card.querySelectorAll(".srv-tags .tag"), text).join(" | "),
        mods: text(card.querySelector(".srv-mods .mods-h")) + ": " +
            text(card.querySelector(".srv-mods .mods-list")),
        online: card.querySelector(".dot.on") !== null,
      })),
      caption: text(bar?.querySelector(".lbl")),
      selected: text(bar?.querySelector("strong")),
      current: text(bar?.querySelector(".modcur")),
      fill: bar?.querySelector(".modbar > div")?.style.width ?? "",
      button: text(button),
      disabled: button?.disabled ?? false,
      cancel: text(bar?.querySelector("button.cancel")),
      toast: text(document.querySelector(".toast")),
    };)";

std::string cardXPath(const std::string& label) {
    return "//button[contains(@class, 'srv')][.//span[normalize-space() = '" + label + "']]";
}

bool gameRuns(std::uint64_t processId) {
    for (std::uint32_t id : platform::processIdsNamed("DayZ_x64.exe")) {
        if (id == processId) {
            return true;
        }
    }
    return false;
}

// The activities the launcher sent to Discord, in order.
std::vector<nlohmann::json> activities(const testsupport::FakeDiscord& discord) {
    std::vector<nlohmann::json> sent;
    for (const testsupport::FakeDiscordFrame& frame : discord.frames()) {
        nlohmann::json payload = nlohmann::json::parse(frame.payload, nullptr, false);
        if (!payload.is_discarded() && payload.value("cmd", "") == "SET_ACTIVITY") {
            sent.push_back(payload["args"]["activity"]);
        }
    }
    return sent;
}

class PlayRoad : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = std::filesystem::temp_directory_path() /
                  ("velmora-play-road-" + std::to_string(std::random_device{}()));
        devstack::DemoOptions options;
        options.stateFolder = folder_ / "community";
        options.gameRunsFor = std::chrono::minutes(10);
        demo_ = std::make_unique<DemoMachine>(std::move(options));
        for (const auto& [name, value] : demo_->launcherEnvironment()) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        setenv("VELMORA_AUTOMATION_SITE", demo_->siteUrl().c_str(), 1);
        setenv("VELMORA_AUTOMATION_CA_FILE", demo_->caFile().c_str(), 1);
        // The player's settings: a nick of their own and one extra parameter for the game.
        const std::filesystem::path settings =
            std::filesystem::path(getenv("AppData")) / "VelmoraLauncher" / "config.json";
        std::filesystem::create_directories(settings.parent_path());
        std::ofstream(settings) << R"({"nick": "Strazh_77", "gamePath": "", "params": "-dologs"})";
        session_ = std::make_unique<LauncherSession>(folder_ / "logs");
    }

    static void TearDownTestSuite() {
        session_.reset();
        demo_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    void SetUp() override { ASSERT_TRUE(session_->started()) << session_->problem(); }

    static nlohmann::json page() { return session_->run(pageSnapshot); }

    // Waits until the page shows what `expected` holds; false, with the page as it was last
    // seen, when it does not within the limit.
    template <class Expected>
    static ::testing::AssertionResult pageShows(Expected expected) {
        nlohmann::json seen;
        if (waitFor(
                [&] {
                    seen = page();
                    return expected(seen);
                },
                patience)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the page shows " << seen.dump(2);
    }

    // The list as the community offers it, every server answering.
    static ::testing::AssertionResult listFilledWithLiveServers() {
        return pageShows([](const nlohmann::json& seen) {
            if (seen["servers"].size() != 4) {
                return false;
            }
            for (const auto& server : seen["servers"]) {
                if (!server["online"].get<bool>()) {
                    return false;
                }
            }
            return true;
        });
    }

    static ::testing::AssertionResult click(const std::string& xpath) {
        if (session_->driver().click(xpath)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "nothing to click at " << xpath;
    }

    static ::testing::AssertionResult press(const std::vector<std::string>& keys) {
        if (session_->driver().press(keys)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the driver refused the keys";
    }

    static inline std::filesystem::path folder_;
    static inline std::unique_ptr<DemoMachine> demo_;
    static inline std::unique_ptr<LauncherSession> session_;
};

TEST_F(PlayRoad, ModdedServerFromPlayThroughTheDownloadToTheRunningGameAndBack) {
    ASSERT_TRUE(listFilledWithLiveServers());
    nlohmann::json listed = page()["servers"];
    EXPECT_EQ(listed[2]["label"], "Velmora Modded #1");
    EXPECT_EQ(listed[2]["sub"], "Chernarus · в сети · 2 mods");
    EXPECT_EQ(listed[2]["players"], "48/60");
    EXPECT_EQ(listed[3]["badge"], "Требует DLC");
    // What the demo's servers say of themselves: the time, a queue, first person only, and a DLC
    // that only the server names (Frostline's server has the badge instead).
    EXPECT_EQ(listed[0]["tags"], "09:30");
    EXPECT_EQ(listed[1]["tags"], "22:40 | 1-е лицо | Очередь: 3");
    EXPECT_EQ(listed[3]["tags"], "13:05 | 1-е лицо");

    ASSERT_TRUE(click(cardXPath("Velmora Modded #1")));
    ASSERT_TRUE(pageShows([](const nlohmann::json& seen) {
        return seen["selected"] == "Velmora Modded #1" && seen["button"] == "Играть" &&
               seen["servers"][2]["mods"] == "Моды сервера · 2: CF · Community-Online-Tools";
    }));
    ASSERT_TRUE(click(cardXPath("Velmora Lite #2")));
    EXPECT_TRUE(pageShows([](const nlohmann::json& seen) {
        return seen["servers"][1]["tags"] == "22:40 | 1-е лицо | Очередь: 3 | Нужно DLC: Livonia" &&
               seen["servers"][1]["mods"] == "Сервер без модов: ";
    }));
    ASSERT_TRUE(click(cardXPath("Velmora Modded #1")));
    ASSERT_TRUE(pageShows([](const nlohmann::json& seen) {
        return seen["selected"] == "Velmora Modded #1" && seen["button"] == "Играть";
    }));
    ASSERT_EQ(demo_->workshopMods().size(), 2u);
    demo_->forgetStartedGame();

    // The download, held at three moments: nothing installed, the first mod half way, the first
    // installed and the second begun.
    demo_->holdDownloads(0);
    ASSERT_TRUE(click("//button[contains(@class, 'play')]"));
    EXPECT_TRUE(pageShows([](const nlohmann::json& seen) {
        return seen["caption"] == "Загрузка модов · 0/2" && seen["current"] == "CF · 0%" &&
               seen["fill"] == "0%" && seen["button"] == "Загрузка…" && seen["disabled"] == true &&
               seen["cancel"] == "Отменить";
    }));
    demo_->holdDownloads(devstack::installedFromPhase(0) - 3);
    EXPECT_TRUE(pageShows([](const nlohmann::json& seen) {
        return seen["caption"] == "Загрузка модов · 0/2" && seen["current"] == "CF · 50%" &&
               seen["fill"] == "50%";
    }));
    demo_->holdDownloads(devstack::installedFromPhase(0));
    EXPECT_TRUE(pageShows([](const nlohmann::json& seen) {
        return seen["caption"] == "Загрузка модов · 1/2" &&
               seen["current"] == "Community-Online-Tools · 0%";
    }));
    EXPECT_FALSE(demo_->startedGame()) << "no game before every mod is in place";
    // Steam publishes 2/2 and the launcher starts the game at once, so the page goes straight
    // from the last download to the running game.
    demo_->holdDownloads(std::nullopt);
    ASSERT_TRUE(pageShows([](const nlohmann::json& seen) {
        return seen["button"] == "Закрыть игру" && seen["caption"] == "Выбран сервер";
    }));

    // The game's process bears its name, which the page's "running" rests on, a moment before
    // the stand-in has written down how it was started.
    std::optional<testsupport::StandInRecord> game;
    ASSERT_TRUE(waitFor([&] { return (game = demo_->startedGame()).has_value(); }, patience));
    EXPECT_EQ(game->program, "DayZ_x64.exe");
    EXPECT_EQ(game->arguments,
              std::vector<std::string>({"-mod=@CF;@Community-Online-Tools", "-connect=127.0.0.1",
                                        "-port=2502", "-nolauncher", "-world=empty",
                                        "-name=Strazh_77", "-dologs"}));
    const std::filesystem::path gameFolder = demo_->gameExecutable().parent_path();
    EXPECT_EQ(std::filesystem::path(game->workingFolder), std::filesystem::canonical(gameFolder));
    EXPECT_TRUE(std::filesystem::equivalent(
        gameFolder / "@CF",
        gameFolder / "../../workshop/content/221100" / demo_->workshopMods()[0].ID));
    EXPECT_TRUE(gameRuns(game->processId));

    EXPECT_TRUE(waitFor(
        [] {
            for (const nlohmann::json& activity : activities(demo_->discord())) {
                if (activity.value("details", "") == "Velmora Modded #1" &&
                    activity.value("state", "") == "Chernarus · 48/60" &&
                    activity.value("assets", nlohmann::json::object()).value("large_image", "") ==
                        "chernarus" &&
                    // Milliseconds since 1970 outgrow an int: the default sets the type read.
                    activity.value("timestamps", nlohmann::json::object())
                            .value("start", std::int64_t{0}) > 0) {
                    return true;
                }
            }
            return false;
        },
        patience))
        << "Discord never showed the game on the modded server";

    const std::string report = R"({"token":")" + std::string(generated::reportToken) +
                               R"(","steamid":")" + std::string(devstack::demoSteamId) + R"("})";
    EXPECT_TRUE(waitFor(
        [&] {
            for (const testsupport::RecordedRequest& request : demo_->community().requests()) {
                if (request.method == "POST" && request.path == "/api/launcher/report" &&
                    request.contentType == "application/json" && request.body == report) {
                    return true;
                }
            }
            return false;
        },
        patience))
        << "the community service got no launch report for the signed-in account";

    ASSERT_TRUE(click("//button[contains(@class, 'stop')]"));
    EXPECT_TRUE(waitFor([&] { return !gameRuns(game->processId); }, patience))
        << "the game still runs";
    EXPECT_TRUE(pageShows([](const nlohmann::json& seen) {
        return seen["button"] == "Играть" && seen["selected"] == "Velmora Modded #1";
    }));
    EXPECT_TRUE(waitFor(
        [] {
            std::vector<nlohmann::json> sent = activities(demo_->discord());
            return !sent.empty() && sent.back().value("details", "") == "В лаунчере" &&
                   sent.back().value("state", "") == "Выбирает сервер" &&
                   !sent.back().contains("timestamps");
        },
        patience))
        << "Discord still shows the game: " << activities(demo_->discord()).back().dump();
}

TEST_F(PlayRoad, LaunchWithoutTheGameShowsTheErrorInTheToast) {
    ASSERT_TRUE(listFilledWithLiveServers());
    const std::filesystem::path game = demo_->gameExecutable();
    std::filesystem::rename(game, game.string() + ".away");
    demo_->forgetStartedGame();

    ASSERT_TRUE(click(cardXPath("Velmora Lite #1")));
    ASSERT_TRUE(click("//button[contains(@class, 'play')]"));
    EXPECT_TRUE(pageShows([](const nlohmann::json& seen) {
        return seen["toast"] == "Ошибка: DayZ не найдена. Укажите путь к DayZ_x64.exe в настройках";
    }));
    EXPECT_EQ(page()["button"], "Играть");
    EXPECT_FALSE(demo_->startedGame());
    std::filesystem::rename(game.string() + ".away", game);
}

TEST_F(PlayRoad, KeysAloneChooseAServerPlayItAndStopIt) {
    namespace key = testsupport::key;
    ASSERT_TRUE(listFilledWithLiveServers());
    const nlohmann::json listed = page()["servers"];
    std::vector<std::string> cards;
    for (const auto& server : listed) {
        cards.push_back("card " + server["label"].get<std::string>());
    }

    // Tab reaches the list at its one stop; the arrows walk it to the second server.
    for (int step = 0; step < 20 && !page()["focused"].get<std::string>().starts_with("card ");
         ++step) {
        ASSERT_TRUE(press({key::tab}));
    }
    const auto at = [&] {
        const std::string focused = page()["focused"];
        return std::find(cards.begin(), cards.end(), focused) - cards.begin();
    };
    ASSERT_LT(at(), 4) << page().dump(2);
    for (int step = 0; step < 4 && at() != 1; ++step) {
        ASSERT_TRUE(press({at() > 1 ? key::arrowUp : key::arrowDown}));
    }
    ASSERT_TRUE(pageShows([](const nlohmann::json& seen) {
        return seen["focused"] == "card Velmora Lite #2" && seen["selected"] == "Velmora Lite #2" &&
               seen["ring"] == "solid rgb(193, 68, 14)";
    }));

    // Enter plays; without the game the error shows, and Escape takes it away.
    const std::filesystem::path game = demo_->gameExecutable();
    std::filesystem::rename(game, game.string() + ".away");
    ASSERT_TRUE(press({key::enter}));
    EXPECT_TRUE(pageShows([](const nlohmann::json& seen) {
        return seen["toast"] == "Ошибка: DayZ не найдена. Укажите путь к DayZ_x64.exe в настройках";
    }));
    ASSERT_TRUE(press({key::escape}));
    EXPECT_TRUE(pageShows([](const nlohmann::json& seen) { return seen["toast"] == ""; }));
    std::filesystem::rename(game.string() + ".away", game);

    demo_->forgetStartedGame();
    ASSERT_TRUE(press({key::enter}));
    ASSERT_TRUE(pageShows([](const nlohmann::json& seen) {
        return seen["button"] == "Закрыть игру" && seen["focused"] == "card Velmora Lite #2";
    }));
    std::optional<testsupport::StandInRecord> started;
    ASSERT_TRUE(waitFor([&] { return (started = demo_->startedGame()).has_value(); }, patience));
    EXPECT_EQ(started->arguments,
              std::vector<std::string>({"-connect=127.0.0.1", "-port=2402", "-nolauncher",
                                        "-world=empty", "-name=Strazh_77", "-dologs"}));

    // The next stops after the list are the chosen card's star, the launch notice's button when
    // this machine's memory-map limit calls for the notice, and the action button; pressed, the
    // button stops the game, and the focus stays on the play button that takes its place.
    std::vector<std::string> tabs = {key::tab, key::tab};
    if (!launchNotice().empty()) {
        tabs.push_back(key::tab);
    }
    ASSERT_TRUE(press(tabs));
    EXPECT_TRUE(
        pageShows([](const nlohmann::json& seen) { return seen["focused"] == "Закрыть игру"; }));
    ASSERT_TRUE(press({key::enter}));
    EXPECT_TRUE(waitFor([&] { return !gameRuns(started->processId); }, patience))
        << "the game still runs";
    EXPECT_TRUE(pageShows([](const nlohmann::json& seen) {
        return seen["button"] == "Играть" && seen["focused"] == "Играть" &&
               seen["ring"] == "solid rgb(193, 68, 14)";
    }));
}

}  // namespace
}  // namespace velmora
