// The launcher started twice on the demo machine: once with the community's site up, then with
// the site down. The second start lists what the site gave the first, its servers live, and says
// in one quiet line from when that list is. Every wait is a bounded poll with a generous limit.
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "demo_machine.hpp"
#include "launcher_session.hpp"

namespace velmora {
namespace {

using devstack::DemoMachine;
using testsupport::LauncherSession;
using testsupport::waitFor;

constexpr std::chrono::seconds patience{60};

// The cards, each as its label and whether its status dot is green, and the quiet line.
constexpr const char* listSnapshot = R"(
    const text = (element) => element?.textContent.replace(/\s+/g, " ").trim() ?? "";
    return {
      servers: Array.from(document.querySelectorAll(".srv"), (card) => ({
        label: text(card.querySelector(".srv-name > span")),
        online: card.querySelector(".dot.on") !== null,
      })),
      line: text(document.querySelector(".earlier-visit")),
    };)";

const nlohmann::json demoList = nlohmann::json::parse(R"([
    {"label": "Velmora Lite #1", "online": true},
    {"label": "Velmora Lite #2", "online": true},
    {"label": "Velmora Modded #1", "online": true},
    {"label": "Velmora Frostline PvP", "online": true}])");

// The time as the player's clock shows it, "16.12, 18:40".
std::string localDayAndTime(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%d.%m, %H:%M", &local);
    return text;
}

class EarlierVisit : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = std::filesystem::temp_directory_path() /
                  ("velmora-earlier-visit-" + std::to_string(std::random_device{}()));
        devstack::DemoOptions options;
        options.stateFolder = folder_ / "community";
        demo_ = std::make_unique<DemoMachine>(std::move(options));
        for (const auto& [name, value] : demo_->launcherEnvironment()) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        setenv("VELMORA_AUTOMATION_SITE", demo_->siteUrl().c_str(), 1);
        setenv("VELMORA_AUTOMATION_CA_FILE", demo_->caFile().c_str(), 1);
    }

    static void TearDownTestSuite() {
        demo_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Waits until the window shows what `expected` holds; false, with what it showed last, when
    // it does not within the limit.
    template <class Expected>
    static ::testing::AssertionResult shows(const LauncherSession& session, Expected expected) {
        nlohmann::json seen;
        if (waitFor(
                [&] {
                    seen = session.run(listSnapshot);
                    return expected(seen);
                },
                patience)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the window shows " << seen.dump(2);
    }

    static inline std::filesystem::path folder_;
    static inline std::unique_ptr<DemoMachine> demo_;
};

TEST_F(EarlierVisit, WithTheSiteDownTheListOfTheLastVisitIsShownAndSaysFromWhen) {
    {
        LauncherSession first(folder_ / "first");
        ASSERT_TRUE(first.started()) << first.problem();
        EXPECT_TRUE(shows(first, [](const nlohmann::json& seen) {
            return seen["servers"] == demoList && seen["line"] == "";
        }));
    }
    const std::filesystem::path copy =
        std::filesystem::path(getenv("AppData")) / "VelmoraLauncher" / "manifest.json";
    ASSERT_TRUE(std::filesystem::is_regular_file(copy));
    const std::int64_t fetchedAt =
        std::chrono::time_point_cast<std::chrono::seconds>(
            std::chrono::file_clock::to_sys(std::filesystem::last_write_time(copy)))
            .time_since_epoch()
            .count();

    demo_->community().setReply("/launcher.json", {.status = 503, .reason = "Service Unavailable"});
    LauncherSession second(folder_ / "second");
    ASSERT_TRUE(second.started()) << second.problem();
    const std::string line = "Сайт сообщества недоступен — список от " + localDayAndTime(fetchedAt);
    EXPECT_TRUE(shows(second, [&](const nlohmann::json& seen) {
        return seen["servers"] == demoList && seen["line"] == line;
    }));
}

}  // namespace
}  // namespace velmora
