#include "community/update.hpp"

#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "community_fixture.hpp"
#include "platform/executable_path.hpp"
#include "platform/sha256.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testsupport::Reply;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A launcher folder of its own: E holds "old launcher" until an update replaces it.
class UpdateTest : public CommunityTest {
  protected:
    void SetUp() override {
        CommunityTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        folder = fs::temp_directory_path() /
                 ("velmora-update-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        executable = folder / "launcher.exe";
        writeFile(executable, "old launcher");
        // A real launcher is executable, and the new one must inherit that.
        fs::permissions(executable, fs::perms::owner_exec, fs::perm_options::add);
        options.executable = executable;
        options.timeLimit = std::chrono::seconds(20);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    static fs::path probe() {
        fs::path self = *platform::executablePath();
        return self.parent_path() / ("update_probe" + self.extension().string());
    }

    ManifestSnapshot offering(const std::string& path) {
        Manifest manifest;
        manifest.DownloadURL = community->baseUrl() + path;
        return manifest;
    }

    Status update(const ManifestSnapshot& manifest) {
        return performUpdate(
            settings(), manifest, [this] { ++quits; }, options);
    }

    bool onlyTheOldLauncher() const {
        return readFile(executable) == "old launcher" && !fs::exists(folder / "launcher.exe.new");
    }

    fs::path folder;
    fs::path executable;
    UpdateOptions options;
    int quits = 0;
};

TEST_F(UpdateTest, SwapsInTheCheckedDownloadStartsItAndQuits) {
    const std::string fresh = readFile(probe());
    ASSERT_FALSE(fresh.empty());
    community->setReply("/download", Reply{.body = fresh});
    writeFile(folder / "launcher.exe.new", "left over from an earlier try, and much longer");
    writeFile(folder / "launcher.exe.old", "an even older launcher");
    ManifestSnapshot manifest = offering("/download");
    manifest.downloadSha256 = *platform::sha256OfFile(probe());

    Status result = update(manifest);

    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(readFile(executable), fresh);
    EXPECT_EQ(readFile(folder / "launcher.exe.old"), "old launcher");
    EXPECT_FALSE(fs::exists(folder / "launcher.exe.new"));
    const fs::path marker = folder / "update-probe-ran";
    for (int i = 0; i < 200 && !fs::exists(marker); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(fs::exists(marker)) << "the new launcher did not start in its own folder";
}

TEST_F(UpdateTest, RefusesAnAddressThatIsNotHttps) {
    const std::string plain = "http" + community->baseUrl().substr(5) + "/download";
    for (const std::string& url : {std::string(), plain, std::string("ftp://127.0.0.1/x")}) {
        Manifest manifest;
        manifest.DownloadURL = url;
        Status result = update(manifest);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), "ссылка на обновление недоступна");
    }
    EXPECT_TRUE(community->requests().empty());
    EXPECT_TRUE(onlyTheOldLauncher());
    EXPECT_EQ(quits, 0);
}

TEST_F(UpdateTest, FailedDownloadLeavesTheLauncherAlone) {
    struct Case {
        const char* name;
        Reply reply;
        std::string error;  // empty: the platform's own text
    };
    const std::vector<Case> cases{
        {"404", Reply{.status = 404, .reason = "Not Found", .body = "no such file"},
         "не удалось скачать обновление: 404 Not Found"},
        {"503", Reply{.status = 503, .reason = "Service Unavailable"},
         "не удалось скачать обновление: 503 Service Unavailable"},
        {"reset", Reply{.fault = Reply::Fault::reset}, ""},
        {"cut short", Reply{.body = std::string(70'000, 'n'), .fault = Reply::Fault::cut}, ""},
        {"stalled body", Reply{.body = std::string(70'000, 'n'), .fault = Reply::Fault::stall}, ""},
    };
    // Long enough for a first TLS handshake under Wine, short enough for the stalled body.
    options.timeLimit = std::chrono::milliseconds(1500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        community->setReply("/download", c.reply);
        Status result = update(offering("/download"));
        ASSERT_FALSE(result.ok());
        if (!c.error.empty()) {
            EXPECT_EQ(result.error(), c.error);
        }
        EXPECT_TRUE(onlyTheOldLauncher());
        EXPECT_FALSE(fs::exists(folder / "launcher.exe.old"));
    }
    EXPECT_EQ(quits, 0);
}

TEST_F(UpdateTest, ChecksumMismatchRefusesTheDownload) {
    community->setReply("/download", Reply{.body = "tampered launcher"});
    for (const std::string& digest : {std::string(64, '0'), std::string("not a digest")}) {
        ManifestSnapshot manifest = offering("/download");
        manifest.downloadSha256 = digest;
        Status result = update(manifest);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), "обновление повреждено: контрольная сумма не совпадает");
        EXPECT_TRUE(onlyTheOldLauncher());
    }
}

TEST_F(UpdateTest, FailedMoveAsideDeletesTheDownloadAndKeepsTheLauncher) {
    // A folder in O's place that cannot be removed makes the rename of E to O fail.
    fs::create_directories(folder / "launcher.exe.old" / "busy");
    community->setReply("/download", Reply{.body = "new launcher"});
    Status result = update(offering("/download"));
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(onlyTheOldLauncher());
    EXPECT_EQ(quits, 0);
}

TEST_F(UpdateTest, CleanupRemovesTheOldVersionAndSaysNothingWhenItCannot) {
    writeFile(folder / "launcher.exe.old", "old");
    cleanupUpdate(executable);
    EXPECT_FALSE(fs::exists(folder / "launcher.exe.old"));
    cleanupUpdate(executable);

    fs::create_directories(folder / "launcher.exe.old" / "busy");
    cleanupUpdate(executable);
    EXPECT_TRUE(fs::exists(folder / "launcher.exe.old"));
    EXPECT_TRUE(fs::exists(executable));
}

}  // namespace
}  // namespace velmora
