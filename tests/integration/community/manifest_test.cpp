#include "community/manifest.hpp"

#include <thread>

#include <gtest/gtest.h>

#include "community_fixture.hpp"

namespace velmora {
namespace {

using testsupport::Reply;

const std::string twoServers =
    R"({"version":"1.5.0","download_url":"https://127.0.0.1/l.exe","servers":[)"
    R"({"label":"A","category":"Mods","host":"10.0.0.1","port":2302,"query":27016},)"
    R"({"label":"B","category":"Mods","host":"10.0.0.1","port":2402,"query":27017}],)"
    R"("news":[{"date":"1","title":"t","body":"b"}]})";

std::vector<std::string> labels(const Manifest& manifest) {
    std::vector<std::string> out;
    for (const ServerStatus& server : manifest.Servers.value_or(std::vector<ServerStatus>{})) {
        out.push_back(server.Label);
    }
    return out;
}

const std::vector<std::string> builtInLabels{"Velmora Lite #1", "Velmora Lite #2",
                                             "Velmora Lite #3"};

class ManifestTest : public CommunityTest {
  protected:
    ManifestSnapshot fetch(const Reply& reply, ManifestLimits limits = {}) {
        community->setReply("/launcher.json", reply);
        return fetchManifest(settings(), limits);
    }
};

TEST_F(ManifestTest, MergesWhatTheServiceSends) {
    struct Case {
        const char* name;
        Reply reply;
        std::string version;
        std::vector<std::string> servers;
        std::size_t news;  // entries; npos for no list at all
    };
    const std::size_t none = std::string::npos;
    const std::vector<Case> cases{
        {"whole document", Reply{.body = twoServers}, "1.5.0", {"A", "B"}, 1},
        {"204", Reply{.status = 204, .reason = "No Content", .body = twoServers}, "1.4.0",
         builtInLabels, none},
        {"404", Reply{.status = 404, .reason = "Not Found", .body = twoServers}, "1.4.0",
         builtInLabels, none},
        {"500", Reply{.status = 500, .reason = "Oops", .body = twoServers}, "1.4.0", builtInLabels,
         none},
        {"empty server list", Reply{.body = R"({"version":"1.5.0","servers":[]})"}, "1.5.0",
         builtInLabels, none},
        {"blank version", Reply{.body = R"({"version":"  \t ","news":[]})"}, "1.4.0", builtInLabels,
         0},
        {"spaced version kept", Reply{.body = R"({"version":" 1.5.0 "})"}, " 1.5.0 ", builtInLabels,
         none},
        {"port as a string",
         Reply{.body = R"({"version":"1.5.0","news":[{"title":"x"}],"servers":[{"label":"A",)"
                       R"("port":"2302"}]})"},
         "1.4.0", builtInLabels, none},
        {"not JSON", Reply{.body = "<html>"}, "1.4.0", builtInLabels, none},
        {"reset", Reply{.fault = Reply::Fault::reset}, "1.4.0", builtInLabels, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Manifest manifest = fetch(c.reply).manifest;
        EXPECT_EQ(manifest.Version, c.version);
        EXPECT_EQ(labels(manifest), c.servers);
        EXPECT_EQ(manifest.News ? manifest.News->size() : none, c.news);
    }
}

TEST_F(ManifestTest, BuiltInManifestIsTheCommunitysFallback) {
    Manifest manifest = fallbackManifest(settings());
    ASSERT_EQ(labels(manifest), builtInLabels);
    EXPECT_EQ(manifest.Version, "1.4.0");
    EXPECT_TRUE(manifest.DownloadURL.empty());
    EXPECT_FALSE(manifest.News.has_value());
    const ServerStatus& third = manifest.Servers->at(2);
    EXPECT_EQ(third.Host, "127.0.0.1");
    EXPECT_EQ(third.Port, 2502);
    EXPECT_EQ(third.Query, 27018);
    EXPECT_EQ(third.Badge, "Требует DLC");
    EXPECT_EQ(third.BadgeColor, "#a855f7");
    EXPECT_TRUE(manifest.Servers->at(0).Badge.empty());
}

TEST_F(ManifestTest, FollowsARedirectAndUsesOnlyTheFinalReply) {
    community->setReply("/real.json", Reply{.body = twoServers});
    Manifest manifest = fetch(Reply{.status = 302,
                                    .reason = "Found",
                                    .headers = {{"Location", "/real.json"}},
                                    .body = R"({"version":"9.9.9"})"})
                            .manifest;
    EXPECT_EQ(manifest.Version, "1.5.0");
}

TEST_F(ManifestTest, ReadsAtMostOneMebibyte) {
    const std::size_t limit = 1'048'576;
    auto padded = [](std::size_t size) {
        std::string head = R"({"version":"1.5.0","news":[{"body":")";
        std::string tail = R"("}]})";
        return head + std::string(size - head.size() - tail.size(), 'x') + tail;
    };
    EXPECT_EQ(fetch(Reply{.body = padded(limit)}).manifest.Version, "1.5.0");
    EXPECT_EQ(fetch(Reply{.body = padded(limit + 1)}).manifest.Version, "1.4.0");
}

TEST_F(ManifestTest, StalledBodyGivesTheBuiltInManifestAtTheTimeLimit) {
    ManifestLimits limits;
    limits.timeLimit = std::chrono::milliseconds(300);
    const auto start = std::chrono::steady_clock::now();
    Manifest manifest =
        fetch(Reply{.body = R"({"version":"1.5.0"})", .fault = Reply::Fault::stall}, limits)
            .manifest;
    EXPECT_EQ(manifest.Version, "1.4.0");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(ManifestTest, KeepsTheDownloadChecksumBesideTheManifest) {
    const std::string digest(64, 'a');
    EXPECT_EQ(fetch(Reply{.body = R"({"sha256":")" + digest + R"("})"}).downloadSha256, digest);
    EXPECT_EQ(fetch(Reply{.body = R"({"sha256":5})"}).downloadSha256, std::string());
    EXPECT_FALSE(fetch(Reply{.body = R"({"version":"1.5.0"})"}).downloadSha256.has_value());
}

TEST_F(ManifestTest, ConcurrentCallersShareOneRequest) {
    community->setReply("/launcher.json",
                        Reply{.body = twoServers, .delay = std::chrono::milliseconds(300)});
    ManifestCache cache(settings());
    Manifest first;
    Manifest second;
    std::thread other([&] { first = cache.manifest(); });
    second = cache.manifest();
    other.join();
    EXPECT_EQ(first.Version, "1.5.0");
    EXPECT_EQ(second.Version, "1.5.0");
    EXPECT_EQ(community->requestCount("/launcher.json"), 1u);
}

TEST_F(ManifestTest, CachesAFailedFetchForThirtySeconds) {
    auto now = std::chrono::steady_clock::now();
    ManifestCacheOptions options;
    options.now = [&] { return now; };
    ManifestCache cache(settings(), options);
    community->setReply("/launcher.json", Reply{.status = 500, .reason = "Oops"});
    EXPECT_EQ(cache.manifest().Version, "1.4.0");

    community->setReply("/launcher.json", Reply{.body = twoServers});
    now += std::chrono::milliseconds(29'999);
    EXPECT_EQ(cache.manifest().Version, "1.4.0");
    EXPECT_EQ(community->requestCount("/launcher.json"), 1u);

    now += std::chrono::milliseconds(1);
    EXPECT_EQ(cache.manifest().Version, "1.5.0");
    EXPECT_EQ(community->requestCount("/launcher.json"), 2u);
}

}  // namespace
}  // namespace velmora
