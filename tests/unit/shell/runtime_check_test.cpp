/*
 * Tests how the launcher gets from the installed WebView2 version to a go-ahead or a failure.
 * judgeRuntime sorts the version into missing, outdated or ready, and ensureRuntime acts on that
 * state through the RuntimeInstaller interface: ask, download, verify, run, remove, and show an
 * error when a step goes wrong. ScriptedInstaller plays the outside world with answers set
 * beforehand and logs the calls, so comparing its list checks both which steps ran and their
 * order.
 */
#include "shell/webview2/runtime_check.hpp"

#include <gtest/gtest.h>

namespace velmora::shell::webview2 {
namespace {

TEST(RuntimeCheck, VersionsFromTheMinimumUpAreReady) {
    struct Case {
        std::optional<std::string> version;
        RuntimeState state;
    };
    const Case cases[] = {
        {std::nullopt, RuntimeState::missing},
        {"94.0.992.31", RuntimeState::ready},
        {"94.0.992.32", RuntimeState::ready},
        {"94.0.1000.0", RuntimeState::ready},
        {"95.0.0.0", RuntimeState::ready},
        {"120.0.2210.91", RuntimeState::ready},
        {"94.0.992.30", RuntimeState::outdated},
        {"94.0.991.99", RuntimeState::outdated},
        {"93.99.9999.9999", RuntimeState::outdated},
        {"9.0.992.31", RuntimeState::outdated},
        {"94.0.992", RuntimeState::outdated},
        {"94.0.992.31.1", RuntimeState::outdated},
        {"94.0.992.x", RuntimeState::outdated},
        {"94..992.31", RuntimeState::outdated},
        {"", RuntimeState::outdated},
        {"99999999999999999999999.0.0.0", RuntimeState::outdated},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(judgeRuntime(c.version), c.state) << c.version.value_or("(none)");
    }
}

// Scripts the outside world and records, in order, what the check did to it.
class ScriptedInstaller final : public RuntimeInstaller {
  public:
    // The defaults describe a smooth install: the user agrees, an empty Status is a success and
    // the installer exits with 0. A test sets only what should go differently.
    bool answer = true;
    Status downloaded;
    Status trusted;
    Result<unsigned long> status = 0ul;
    std::vector<std::string> steps;

    bool askToInstall(std::string_view text) override {
        steps.push_back("ask " + std::string(text));
        return answer;
    }
    void showError(std::string_view text) override {
        steps.push_back("error " + std::string(text));
    }
    // Not logged, so the step lists say nothing about when the path is asked for. No file is
    // created there either; only its name shows up, in the download step.
    Result<std::filesystem::path> bootstrapperPath() override {
        return std::filesystem::path("temp") / std::string(bootstrapperFileName);
    }
    Status download(const std::filesystem::path& target) override {
        steps.push_back("download " + target.filename().string());
        return downloaded;
    }
    Status verify(const std::filesystem::path&) override {
        steps.push_back("verify");
        return trusted;
    }
    // Two outcomes are kept apart: a value is the exit code of an installer that ran, a failure
    // means that it could not be started.
    Result<unsigned long> runAndWait(const std::filesystem::path&) override {
        steps.push_back("run");
        return status;
    }
    void remove(const std::filesystem::path&) override { steps.push_back("remove"); }
};

const std::string required = "ask " + std::string(runtimeRequiredText);
const std::string outdated = "ask " + std::string(runtimeOutdatedText);

TEST(RuntimeCheck, ReadyRuntimeAsksNothing) {
    ScriptedInstaller installer;
    EXPECT_TRUE(ensureRuntime(RuntimeState::ready, installer));
    EXPECT_TRUE(installer.steps.empty());
}

TEST(RuntimeCheck, CancelFailsWithoutDownloading) {
    for (RuntimeState state : {RuntimeState::missing, RuntimeState::outdated}) {
        ScriptedInstaller installer;
        installer.answer = false;
        Status checked = ensureRuntime(state, installer);
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error(), "WebView2 runtime not installed");
        // The list holds the question and nothing else: after a refusal no error is shown and
        // nothing is removed, as nothing was downloaded. The reason goes back to the caller in the
        // Status.
        EXPECT_EQ(installer.steps,
                  std::vector<std::string>{state == RuntimeState::missing ? required : outdated});
    }
}

TEST(RuntimeCheck, OkInstallsOnlyASignedBootstrapperAndAlwaysRemovesIt) {
    struct Case {
        const char* name;
        Status downloaded;
        Status trusted;
        Result<unsigned long> status;
        bool succeeds;
        std::vector<std::string> steps;
    };
    // The file name is written out instead of taken from bootstrapperFileName, so a change to that
    // constant shows up here.
    const std::string file = "download MicrosoftEdgeWebview2Setup.exe";
    // A failed download skips verify and run, a failed verify skips run, but remove follows in
    // each case and comes before any error shown. An installer that ran and exited with a non-zero
    // code shows an error and still counts as success, while one that could not be started fails
    // the check.
    const Case cases[] = {
        {"installed", {}, {}, 0ul, true, {required, file, "verify", "run", "remove"}},
        {"installer failed",
         {},
         {},
         1603ul,
         true,
         {required, file, "verify", "run", "remove",
          "error The runtime failed to install correctly. Please try again."}},
        {"unreachable",
         Failure{"connection refused", ErrorKind::refused},
         {},
         0ul,
         false,
         {required, file, "remove", "error connection refused"}},
        {"unsigned",
         {},
         Failure{"not signed", ErrorKind::refused},
         0ul,
         false,
         {required, file, "verify", "remove", "error not signed"}},
        {"not started",
         {},
         {},
         Failure{"access denied", ErrorKind::refused},
         false,
         {required, file, "verify", "run", "remove", "error access denied"}},
    };
    for (const Case& c : cases) {
        ScriptedInstaller installer;
        installer.downloaded = c.downloaded;
        installer.trusted = c.trusted;
        installer.status = c.status;
        Status checked = ensureRuntime(RuntimeState::missing, installer);
        EXPECT_EQ(checked.ok(), c.succeeds) << c.name;
        EXPECT_EQ(installer.steps, c.steps) << c.name;
        if (!checked) {
            // What the user was shown last must be the very text the caller gets. The case of the
            // non-zero exit code does not come here, since its check succeeds.
            EXPECT_EQ(installer.steps.back(), "error " + checked.error()) << c.name;
        }
    }
}

}  // namespace
}  // namespace velmora::shell::webview2
