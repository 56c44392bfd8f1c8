/*
 * Checks how the launcher gets its manifest, from a single fetch up to the cache and the copy kept
 * on disk. ManifestTest serves a reply at /launcher.json and either calls fetchManifest directly
 * or asks a ManifestCache, whose clock some tests replace. EarlierVisitTest adds a folder for the
 * copy, and its run() plays one start of the launcher, so consecutive runs share nothing but that
 * file. Versions show where a manifest came from: 1.4.0 is the built-in one, 1.5.0 and 1.6.0 came
 * from the site. An earlierVisitAt of 0 means that no older manifest is being used in place of the
 * site's.
 */
#include "community/manifest.hpp"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "community_fixture.hpp"

namespace velmora {
namespace {

using testsupport::Reply;

// A complete manifest whose version and labels differ from the built-in ones. The copy on disk is
// compared with this text byte for byte, so its exact spelling matters too.
const std::string twoServers =
    R"({"version":"1.5.0","download_url":"https://127.0.0.1/l.exe","servers":[)"
    R"({"label":"A","category":"Mods","host":"10.0.0.1","port":2302,"query":27016},)"
    R"({"label":"B","category":"Mods","host":"10.0.0.1","port":2402,"query":27017}],)"
    R"("news":[{"date":"1","title":"t","body":"b"}]})";

// A manifest without a server list gives an empty vector, the same as one with an empty list.
std::vector<std::string> labels(const Manifest& manifest) {
    std::vector<std::string> out;
    for (const ServerStatus& server : manifest.Servers.value_or(std::vector<ServerStatus>{})) {
        out.push_back(server.Label);
    }
    return out;
}

// What fallbackManifest gives for the fixture's settings, in this order.
const std::vector<std::string> builtInLabels{"Velmora Lite #1", "Velmora Lite #2",
                                             "Velmora Lite #3"};

class ManifestTest : public CommunityTest {
  protected:
    // Calls fetchManifest itself, with no cache between, so each call asks the service again.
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
    // Keeps a missing news list apart from an empty one: the "blank version" case sends an empty
    // list and expects 0, not this.
    const std::size_t none = std::string::npos;
    // The 204, 404 and 500 cases carry a good document, so the status alone must rule it out.
    // Within a good document each field falls back by itself: a blank version gives 1.4.0 while
    // the empty news list beside it is kept. A value of the wrong type spoils the whole document:
    // with the port as a string, the version and the news are dropped as well.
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
    // The third entry is the one with a badge; the first has none, so both forms are covered.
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
    // The redirect carries a manifest of its own, and 9.9.9 would show that its body had been
    // used.
    Manifest manifest = fetch(Reply{.status = 302,
                                    .reason = "Found",
                                    .headers = {{"Location", "/real.json"}},
                                    .body = R"({"version":"9.9.9"})"})
                            .manifest;
    EXPECT_EQ(manifest.Version, "1.5.0");
}

TEST_F(ManifestTest, ReadsAtMostOneMebibyte) {
    const std::size_t limit = 1'048'576;
    // Builds a valid manifest of exactly the given size. Head and tail take 36 and 4 bytes, so
    // 1,048,576 needs 1,048,536 letters between them. A size below 40 would wrap around in the
    // subtraction.
    auto padded = [](std::size_t size) {
        std::string head = R"({"version":"1.5.0","news":[{"body":")";
        std::string tail = R"("}]})";
        return head + std::string(size - head.size() - tail.size(), 'x') + tail;
    };
    EXPECT_EQ(fetch(Reply{.body = padded(limit)}).manifest.Version, "1.5.0");
    // One byte over the limit loses the whole document, not just its end.
    EXPECT_EQ(fetch(Reply{.body = padded(limit + 1)}).manifest.Version, "1.4.0");
}

TEST_F(ManifestTest, StalledBodyGivesTheBuiltInManifestAtTheTimeLimit) {
    ManifestLimits limits;
    limits.timeLimit = std::chrono::milliseconds(300);
    const auto start = std::chrono::steady_clock::now();
    // The stalled reply carries a complete document, yet it is not used, because the reply itself
    // never came to an end.
    Manifest manifest =
        fetch(Reply{.body = R"({"version":"1.5.0"})", .fault = Reply::Fault::stall}, limits)
            .manifest;
    EXPECT_EQ(manifest.Version, "1.4.0");
    // Halfway to the default limit, which a fetch that ignored the one given would take.
    EXPECT_LT(std::chrono::steady_clock::now() - start, ManifestLimits{}.timeLimit / 2);
}

// Three outcomes are kept apart: a string is handed on, a value of another type gives an empty
// string, and a missing field gives no value. A caller can thus tell an unusable checksum from
// none at all.
TEST_F(ManifestTest, KeepsTheDownloadChecksumBesideTheManifest) {
    const std::string digest(64, 'a');
    EXPECT_EQ(fetch(Reply{.body = R"({"sha256":")" + digest + R"("})"}).downloadSha256, digest);
    EXPECT_EQ(fetch(Reply{.body = R"({"sha256":5})"}).downloadSha256, std::string());
    EXPECT_FALSE(fetch(Reply{.body = R"({"version":"1.5.0"})"}).downloadSha256.has_value());
}

TEST_F(ManifestTest, ConcurrentCallersShareOneRequest) {
    // The reply waits long enough that the second caller surely asks while the first waits.
    community->setReply("/launcher.json",
                        Reply{.body = twoServers, .delay = std::chrono::seconds(2)});
    ManifestCache cache(settings());
    Manifest first;
    Manifest second;
    // The thread writes first and this one writes second, and neither is compared until after the
    // join, so the two need no lock.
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
    // The cache reads this variable by reference, so adding to now moves its clock without any
    // sleeping.
    options.now = [&] { return now; };
    ManifestCache cache(settings(), options);
    community->setReply("/launcher.json", Reply{.status = 500, .reason = "Oops"});
    EXPECT_EQ(cache.manifest().Version, "1.4.0");

    community->setReply("/launcher.json", Reply{.body = twoServers});
    // At 29,999 ms the failed result still holds although the site has recovered, and the request
    // count stays at 1.
    now += std::chrono::milliseconds(29'999);
    EXPECT_EQ(cache.manifest().Version, "1.4.0");
    EXPECT_EQ(community->requestCount("/launcher.json"), 1u);

    // This completes 30,000 ms, the first moment at which the cache asks again.
    now += std::chrono::milliseconds(1);
    EXPECT_EQ(cache.manifest().Version, "1.5.0");
    EXPECT_EQ(community->requestCount("/launcher.json"), 2u);
}

namespace fs = std::filesystem;

// Wall-clock time in whole seconds since 1970, the unit of earlierVisitAt.
std::int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A settings folder of its own for the copy a run of the launcher leaves for the next.
class EarlierVisitTest : public ManifestTest {
  protected:
    // The random number keeps test processes running side by side out of each other's folder. The
    // folder is not created here: saving the first copy has to do that.
    void SetUp() override {
        ManifestTest::SetUp();
        folder = fs::temp_directory_path() /
                 ("velmora-manifest-copy-" + std::to_string(std::random_device{}()));
        copy = folder / "VelmoraLauncher" / "manifest.json";
    }
    void TearDown() override {
        std::error_code ignored;
        // With an error code, a folder that is missing or cannot be removed does not throw.
        fs::remove_all(folder, ignored);
    }

    ManifestCacheOptions options() const {
        ManifestCacheOptions options;
        options.copyFile = copy;
        return options;
    }

    // One start of the launcher: a cache of its own, asked once.
    ManifestSnapshot run(const Reply& site) {
        community->setReply("/launcher.json", site);
        // The cache is gone when this returns, so the next run can learn about this one from the
        // copy file alone.
        return ManifestCache(settings(), options()).snapshot();
    }

    // Read in binary so that the bytes compare exactly; a missing file gives an empty string.
    std::string copyText() const {
        std::ifstream in(copy, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The copy's modification time in the same unit as secondsNow(). It throws if there is no
    // copy.
    std::int64_t copyTime() const {
        return std::chrono::time_point_cast<std::chrono::seconds>(
                   std::chrono::file_clock::to_sys(fs::last_write_time(copy)))
            .time_since_epoch()
            .count();
    }

    fs::path folder;
    fs::path copy;
};

TEST_F(EarlierVisitTest, TheSitesManifestIsKeptAndStandsInWhenTheSiteCannotBeHad) {
    const std::int64_t before = secondsNow();
    ManifestSnapshot fresh = run(Reply{.body = twoServers});
    EXPECT_EQ(fresh.earlierVisitAt, 0);
    EXPECT_EQ(labels(fresh.manifest), (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(copyText(), twoServers) << "the document exactly as the site sent it";
    const std::int64_t fetchedAt = copyTime();
    // A second of slack on both sides, since file times and the system clock may differ slightly
    // and both are cut to whole seconds.
    EXPECT_GE(fetchedAt, before - 1);
    EXPECT_LE(fetchedAt, secondsNow() + 1);

    // An error status, no reply at all, and a 200 whose document is unusable.
    const struct {
        const char* name;
        Reply site;
    } down[] = {
        {"503", Reply{.status = 503, .reason = "Service Unavailable"}},
        {"reset", Reply{.fault = Reply::Fault::reset}},
        {"not a manifest", Reply{.body = R"({"servers":"none"})"}},
    };
    for (const auto& [name, site] : down) {
        SCOPED_TRACE(name);
        ManifestSnapshot earlier = run(site);
        // The time is that of the visit that fetched the copy, not of this run. It stays equal
        // through all three rounds, so a failed run does not touch the file's time either.
        EXPECT_EQ(earlier.earlierVisitAt, fetchedAt);
        EXPECT_EQ(labels(earlier.manifest), (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(earlier.manifest.Version, "1.5.0");
        EXPECT_EQ(earlier.manifest.DownloadURL, "https://127.0.0.1/l.exe");
        ASSERT_TRUE(earlier.manifest.News.has_value());
        EXPECT_EQ(earlier.manifest.News->size(), 1u);
        EXPECT_EQ(launcherInfo(earlier, "1.4.0").EarlierVisitAt, fetchedAt);
        EXPECT_EQ(copyText(), twoServers) << "what the site did not give leaves the copy alone";
    }
}

TEST_F(EarlierVisitTest, WithoutAUsableCopyTheBuiltInManifestStandsIn) {
    const Reply down{.status = 503, .reason = "Service Unavailable"};
    ManifestSnapshot first = run(down);
    EXPECT_EQ(labels(first.manifest), builtInLabels) << "a first start without the site";
    EXPECT_EQ(first.earlierVisitAt, 0);

    const struct {
        const char* name;
        std::function<void()> make;
    } unusable[] = {
        {"not JSON", [&] { std::ofstream(copy, std::ios::binary) << "<html>"; }},
        {"not a manifest", [&] { std::ofstream(copy, std::ios::binary) << R"({"servers":7})"; }},
        {"a folder", [&] { fs::create_directories(copy); }},
        {"larger than a manifest may be",
         [&] {
             std::string padded = twoServers;
             // The spaces go in before the closing brace, so the text remains valid JSON and its
             // size is the one thing wrong with it.
             padded.insert(padded.size() - 1, std::string(1'048'576, ' '));
             std::ofstream(copy, std::ios::binary) << padded;
         }},
    };
    for (const auto& [name, make] : unusable) {
        SCOPED_TRACE(name);
        // Each case starts afresh, as the one before may have left a file or a folder at this
        // path. The parent folder is made again because an ofstream does not create one and would
        // write nothing.
        fs::remove_all(folder);
        fs::create_directories(copy.parent_path());
        make();
        ManifestSnapshot snapshot = run(down);
        EXPECT_EQ(labels(snapshot.manifest), builtInLabels);
        EXPECT_EQ(snapshot.earlierVisitAt, 0);
    }
}

TEST_F(EarlierVisitTest, WithinOneRunTheLastManifestTheSiteGaveStandsIn) {
    auto now = std::chrono::steady_clock::now();
    ManifestCacheOptions withClock;  // and no copy on disk: this run's own manifest serves
    withClock.now = [&] { return now; };
    ManifestCache cache(settings(), withClock);
    community->setReply("/launcher.json", Reply{.body = twoServers});
    // These two readings enclose the fetch, and the time reported later must lie between them.
    const std::int64_t before = secondsNow();
    EXPECT_EQ(cache.snapshot().earlierVisitAt, 0);
    const std::int64_t after = secondsNow();

    community->setReply("/launcher.json", Reply{.status = 500, .reason = "Oops"});
    // A good manifest is asked for again after 30 seconds too, just as a failed one is.
    now += std::chrono::seconds(30);
    ManifestSnapshot earlier = cache.snapshot();
    EXPECT_EQ(labels(earlier.manifest), (std::vector<std::string>{"A", "B"}));
    // The visit is dated by the system clock, so the 30 seconds added to the cache's own clock do
    // not show in it.
    EXPECT_GE(earlier.earlierVisitAt, before);
    EXPECT_LE(earlier.earlierVisitAt, after);
    EXPECT_FALSE(fs::exists(copy));

    community->setReply("/launcher.json", Reply{.body = R"({"version":"1.6.0"})"});
    now += std::chrono::seconds(30);
    ManifestSnapshot back = cache.snapshot();
    EXPECT_EQ(back.manifest.Version, "1.6.0");
    // Once the site answers again its manifest is current, and the earlier time is dropped.
    EXPECT_EQ(back.earlierVisitAt, 0);
}

TEST_F(EarlierVisitTest, AnUnchangedManifestRenewsTheCopysTimeAndAChangedOneReplacesIt) {
    run(Reply{.body = twoServers});
    // Sets the copy five hours back. The second run sends the same text, so the time is the one
    // sign that the copy was renewed.
    fs::last_write_time(copy, fs::file_time_type::clock::now() - std::chrono::hours(5));
    const std::int64_t stale = copyTime();

    const std::int64_t before = secondsNow();
    run(Reply{.body = twoServers});
    EXPECT_EQ(copyText(), twoServers);
    EXPECT_GE(copyTime(), before - 1);
    EXPECT_GT(copyTime(), stale);

    run(Reply{.body = R"({"version":"1.6.0"})"});
    EXPECT_EQ(copyText(), R"({"version":"1.6.0"})");
    // The failed run reads the copy back, which shows that 1.6.0 has taken the place of 1.5.0
    // there.
    EXPECT_EQ(run(Reply{.status = 500, .reason = "Oops"}).manifest.Version, "1.6.0");
}

TEST_F(EarlierVisitTest, TheCopyIsKnownAtOnceWhileTheFirstFetchRuns) {
    run(Reply{.body = twoServers});
    community->setReply("/launcher.json",
                        Reply{.body = R"({"version":"1.6.0"})", .delay = std::chrono::seconds(2)});
    ManifestCache cache(settings(), options());
    EXPECT_EQ(cache.known(), nullptr) << "nothing before the first fetch begins";

    // Set by the fetching thread and read by this one while both run, so it has to be atomic.
    std::atomic<bool> fetched{false};
    std::thread fetch([&] {
        cache.snapshot();
        fetched = true;
    });
    std::shared_ptr<const ManifestSnapshot> preview;
    // Looks every 10 ms for up to 150 rounds, about 1.5 seconds. That is less than the 2 seconds
    // the reply is held back, so a copy offered at once is seen before the site has answered.
    for (int wait = 0; wait < 150 && !(preview = cache.known()); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Has to be read before the join, after which the flag is true in any case.
    const bool beforeTheReply = !fetched;
    // Joined before the first ASSERT, because a failing ASSERT leaves the test, and destroying a
    // thread that is still joinable ends the process.
    fetch.join();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(beforeTheReply);
    EXPECT_EQ(labels(preview->manifest), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(preview->earlierVisitAt, 0) << "whether the site answers is not known yet";
    // After the fetch, known() gives the site's new manifest, while preview still holds the
    // earlier one.
    EXPECT_EQ(cache.known()->manifest.Version, "1.6.0");
}

}  // namespace
}  // namespace velmora
