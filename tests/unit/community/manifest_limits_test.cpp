/*
 * Checks that reading a manifest stays bounded in list length and in heap use. A generator builds
 * manifests with a chosen number of servers, and a log catcher shows whether a cut was reported.
 * The limits come from an argument in one test and from the defaults in the others.
 */
#include <gtest/gtest.h>

#include "community/manifest.hpp"
#include "core/log.hpp"
#include "heap_peak.hpp"
#include "hostile_json.hpp"

namespace velmora {
namespace {

const CommunitySettings settings{"1.4.0", "https://127.0.0.1:8443", "127.0.0.1", "", {}};

// Catches the log lines written while it lives.
class CapturedLog {
  public:
    CapturedLog() {
        // The sink holds this object's address, so the object must stay where it is while the sink
        // is installed.
        previous_ = replaceLogSink([this](std::string_view line) { lines_.emplace_back(line); });
    }
    // The old sink returns before lines_ is destroyed, so no line can reach a dead list.
    ~CapturedLog() { replaceLogSink(std::move(previous_)); }
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    LogSink previous_;
    std::vector<std::string> lines_;
};

// Labels run from S0 to S(count-1), and three news items follow, so a limit of 2 cuts both lists.
std::string servers(std::size_t count) {
    std::string text = R"({"version":"1.5.0","servers":[)";
    for (std::size_t i = 0; i < count; ++i) {
        text += i == 0 ? R"({"label":"S)" : R"(,{"label":"S)";
        text += std::to_string(i);
        text += R"("})";
    }
    return text + R"(],"news":[{"title":"a"},{"title":"b"},{"title":"c"}]})";
}

TEST(ManifestLimits, EveryListKeepsItsFirstItemsAndTheCutIsLogged) {
    CapturedLog log;
    ManifestLimits limits;
    limits.maxListItems = 2;
    Manifest manifest = manifestFromText(servers(5), settings, limits).manifest;
    ASSERT_EQ(manifest.Servers->size(), 2u);
    EXPECT_EQ((*manifest.Servers)[1].Label, "S1");
    EXPECT_EQ(manifest.News->size(), 2u);
    EXPECT_EQ(manifest.Version, "1.5.0") << "the rest of the document is used";
    // Two lists were cut but one line is logged: it names servers and counts news among the
    // others.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0],
              R"(manifest: "servers" holds 5 items, only the first 2 are read; 1 more lists cut )"
              "the same way");

    // Now 5 servers and 3 news items both fit, so the count stays at the line from the first
    // reading.
    limits.maxListItems = 5;
    EXPECT_EQ(manifestFromText(servers(5), settings, limits).manifest.Servers->size(), 5u);
    EXPECT_EQ(log.lines().size(), 1u) << "a list at the limit is not cut";
}

TEST(ManifestLimits, TenThousandServersAreKept) {
    CapturedLog log;
    Manifest manifest = manifestFromText(servers(10'001), settings).manifest;
    EXPECT_EQ(manifest.Servers->size(), 10'000u);
    EXPECT_EQ(manifest.Servers->back().Label, "S9999");
    EXPECT_EQ(log.lines().size(), 1u);
}

// A quarter of the largest manifest keeps the test quick; bench/json measures the whole. Before
// its limits, the reader spent up to 81 MiB on these.
TEST(ManifestLimits, AnyDocumentDecodesInBoundedMemory) {
    CapturedLog log;
    const std::size_t length = 256 << 10;
    for (const testsupport::HostileDocument& document : testsupport::hostileDocuments(length)) {
        // The bound of 24 MiB is 96 times the 256 KiB length asked for.
        const std::size_t peak =
            testsupport::heapPeakDuring([&] { (void)manifestFromText(document.text, settings); });
        EXPECT_LE(peak, std::size_t{24} << 20) << document.name;
    }
}

}  // namespace
}  // namespace velmora
