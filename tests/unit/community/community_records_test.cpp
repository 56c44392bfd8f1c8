/*
 * Checks small community helpers one by one: the update offer made from a manifest, the report's
 * JSON body, the file paths used by an update and the test for https addresses. The tests share no
 * state.
 */
#include <gtest/gtest.h>

#include "community/http_client.hpp"
#include "community/manifest.hpp"
#include "community/report.hpp"
#include "community/update.hpp"

namespace velmora {
namespace {

TEST(LauncherInfo, OffersAnUpdateOnlyForANewerVersionWithAnAddress) {
    struct Case {
        std::string version;
        std::string url;
        bool offered;
    };
    // The padded " 1.5.0 " still compares as newer than 1.4.0, yet LatestVersion returns it with
    // its spaces.
    const Case cases[] = {
        {"1.5.0", "https://x/l.exe", true},
        {"1.5.0", "", false},
        {"1.4.0", "https://x/l.exe", false},
        {" 1.5.0 ", "https://x/l.exe", true},
    };
    for (const Case& c : cases) {
        Manifest manifest;
        manifest.Version = c.version;
        manifest.DownloadURL = c.url;
        LauncherInfo info = launcherInfo(manifest, "1.4.0");
        EXPECT_EQ(info.UpdateAvailable, c.offered) << c.version << " " << c.url;
        EXPECT_EQ(info.CurrentVersion, "1.4.0");
        EXPECT_EQ(info.LatestVersion, c.version);
        EXPECT_EQ(info.DownloadURL, c.url);
        EXPECT_FALSE(info.News.has_value());
    }
}

TEST(ReportBody, IsFiftySevenBytesAroundTheSteamId) {
    // Of the 74 bytes, 17 are the Steam id; the other 57 are the 32-character token and 25 of
    // fixed JSON.
    const std::string body = reportBody("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "76561198000000001");
    EXPECT_EQ(body,
              R"({"token":"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345","steamid":"76561198000000001"})");
    EXPECT_EQ(body.size(), 74u);
}

TEST(UpdatePaths, AreAbsoluteAndKeepTheWholeFileName) {
    // The ".." has to be folded away, or the path would not equal the one built from the current
    // directory.
    UpdatePaths paths = updatePaths(std::filesystem::path("bin") / ".." / "launcher.exe");
    const std::filesystem::path expected = std::filesystem::current_path() / "launcher.exe";
    EXPECT_TRUE(paths.executable.is_absolute());
    EXPECT_EQ(paths.executable, expected);
    // The suffix goes after the extension, giving launcher.exe.new and not launcher.new.
    EXPECT_EQ(paths.download, expected.string() + ".new");
    EXPECT_EQ(paths.previous, expected.string() + ".old");
}

TEST(IsHttpsUrl, AcceptsHttpsInAnyLetterCaseOnly) {
    EXPECT_TRUE(isHttpsUrl("https://example.org/x"));
    EXPECT_TRUE(isHttpsUrl("HTTPS://example.org"));
    // A leading space, a missing host and a port with a letter in it are all refused.
    for (const char* url :
         {"", "http://example.org", "https:", "https://", "ftp://x", " https://example.org",
          "https:/example.org", "https://:443/x", "https://host:44x/"}) {
        EXPECT_FALSE(isHttpsUrl(url)) << url;
    }
}

}  // namespace
}  // namespace velmora
