// The Windows launcher started as a program under Wine, which has no WebView2 runtime: the
// shipped executable with its boxes answered by the test, the same start-up pointed at a
// bootstrapper address of the test's own, and the shipped executable with a broken runtime
// registered. Every start-up that fails ends with a failure status.
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "box_answer.hpp"
#include "core/utf8.hpp"
#include "platform/executable_path.hpp"
#include "program_run.hpp"
#include "shell/webview2/runtime_check.hpp"
#include "shell/webview2/runtime_lookup.hpp"
#include "test_community.hpp"

namespace velmora::shell::webview2 {
namespace {

namespace fs = std::filesystem;
using velmora::testsupport::answerBox;
using velmora::testsupport::runProgram;

fs::path besideTests(const char* name) {
    return platform::executablePath()->parent_path() / name;
}

// What the launcher said on its error stream besides the lines of its log, which go there too.
std::string saidBesideTheLog(const std::string& error) {
    std::string said;
    std::istringstream lines(error);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("velmora-launcher: ")) {
            said += line + "\n";
        }
    }
    return said;
}

fs::path bootstrapperLeftOver() {
    wchar_t folder[MAX_PATH + 1]{};
    GetTempPathW(MAX_PATH + 1, folder);
    return fs::path(folder) / std::string(bootstrapperFileName);
}

class WithoutRuntime : public ::testing::Test {
  protected:
    void SetUp() override {
        if (findRuntime(installedRuntimeKeys())) {
            GTEST_SKIP() << "a WebView2 runtime is installed here, so no box would be shown";
        }
    }
};

TEST_F(WithoutRuntime, CancelEndsWithoutAWindow) {
    std::optional<std::string> asked;
    auto run = runProgram(besideTests("velmora-launcher.exe"), {}, [&](DWORD launcher) {
        asked = answerBox(launcher, "Missing Requirements", IDCANCEL);
    });
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(asked, std::string(runtimeRequiredText));
    EXPECT_EQ(run.status, 1u);
    // No box after Cancel: the player chose it (an unanswered box would hold the run here).
    EXPECT_EQ(saidBesideTheLog(run.error), "Error: WebView2 runtime not installed\n");
    EXPECT_EQ(run.out, "");
}

TEST_F(WithoutRuntime, ABootstrapperThatCannotBeHadShowsTheErrorAndEnds) {
    // The build's default address is a page of the local demo service: either nothing answers
    // there, or a page that is no signed program does; both are errors.
    std::optional<std::string> asked;
    std::optional<std::string> error;
    auto run = runProgram(besideTests("velmora-launcher.exe"), {}, [&](DWORD launcher) {
        asked = answerBox(launcher, "Missing Requirements", IDOK);
        error = answerBox(launcher, "Error", IDOK);
    });
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(asked, std::string(runtimeRequiredText));
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
    EXPECT_EQ(run.status, 1u);
    EXPECT_EQ(saidBesideTheLog(run.error), "Error: " + *error + "\n")
        << "the box and the error say the same";
    EXPECT_FALSE(fs::exists(bootstrapperLeftOver()));
}

TEST_F(WithoutRuntime, AnUnsignedBootstrapperIsNeverStarted) {
    std::string whyNot;
    auto community = velmora::testsupport::TestCommunity::open(whyNot);
    if (!community) {
        GTEST_FAIL() << whyNot;
    }
    // Looks like a program, but carries no signature.
    community->setReply("/webview2-bootstrapper", {.body = "MZ" + std::string(4096, '\x90')});
    auto run = runProgram(besideTests("velmora-launcher-probe.exe"),
                          {"ok", community->baseUrl() + "/webview2-bootstrapper"});
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 1u);
    EXPECT_EQ(community->requestCount("/webview2-bootstrapper"), 1u);
    EXPECT_NE(run.out.find("box Error: the downloaded WebView2 bootstrapper is not validly signed, "
                           "so it was not started"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(run.error.starts_with("Error: the downloaded WebView2 bootstrapper is not"))
        << run.error;
    EXPECT_FALSE(fs::exists(bootstrapperLeftOver())) << "the refused file is removed";
}

// The user's own runtime keys, where an installer of the runtime writes them, naming a library
// that is no library; removed before and after, so no other test meets them.
class BrokenRuntime : public ::testing::Test {
  protected:
    void SetUp() override {
        if (findRuntime(installedRuntimeKeys())) {
            GTEST_SKIP() << "a WebView2 runtime is installed here";
        }
        removeKeys();
        // Cyrillic, as in a player's user name, which a Western ANSI code page cannot hold: the
        // message must carry it as it is.
        folder = fs::temp_directory_path() /
                 pathFromUtf8("velmora-сломанная-среда-" + std::to_string(GetCurrentProcessId()));
        library = folder / "120.0.2210.91" / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll";
        fs::create_directories(library.parent_path());
        std::ofstream(library, std::ios::binary) << "no library at all";
        const std::wstring location = folder.wstring();
        const std::wstring version = L"120.0.2210.91";
        RegSetKeyValueW(HKEY_CURRENT_USER, key().c_str(), L"pv", REG_SZ, version.c_str(),
                        static_cast<DWORD>((version.size() + 1) * sizeof(wchar_t)));
        RegSetKeyValueW(HKEY_CURRENT_USER, key().c_str(), L"location", REG_SZ, location.c_str(),
                        static_cast<DWORD>((location.size() + 1) * sizeof(wchar_t)));
    }
    void TearDown() override {
        removeKeys();
        fs::remove_all(folder);
    }

    static std::wstring key() { return installedRuntimeKeys()[1].client; }
    static void removeKeys() { RegDeleteTreeW(HKEY_CURRENT_USER, key().c_str()); }

    fs::path folder;
    fs::path library;
};

TEST_F(BrokenRuntime, ShowsWhyInABoxAndEndsWithAFailureStatus) {
    std::optional<std::string> shown;
    auto run = runProgram(besideTests("velmora-launcher.exe"), {},
                          [&](DWORD launcher) { shown = answerBox(launcher, "Error", IDOK); });
    ASSERT_FALSE(run.timedOut);
    ASSERT_TRUE(shown) << run.error;
    const std::string prefix = "the web view could not be created: " + pathToUtf8(library) + ": ";
    EXPECT_TRUE(shown->starts_with(prefix)) << *shown;
    EXPECT_GT(shown->size(), prefix.size()) << "with the system's own text";
    EXPECT_EQ(saidBesideTheLog(run.error), "Error: " + *shown + "\n")
        << "the box and the error say the same";
    EXPECT_EQ(run.status, 1u);
    EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace velmora::shell::webview2
