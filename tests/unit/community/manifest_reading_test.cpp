/*
 * Reads each manifest text twice, with and without a ManifestReading to fill, and compares the two
 * snapshots. It then looks at what the extra object holds: the refusal, the notes, the download
 * hash and the record as read. A refused document shows the difference best, since the launcher's
 * snapshot and the record as read then part ways.
 */
#include <gtest/gtest.h>

#include "community/manifest.hpp"
#include "core/json_writer.hpp"

namespace velmora {
namespace {

const CommunitySettings settings{"1.4.0", "https://127.0.0.1:8443", "127.0.0.1", "", {}};

// How the admin's check sees a document: the record as read, the download keys beside it and
// the notes, whether the launcher takes the document or not; and the launcher's result the same
// with or without the check looking.
TEST(ManifestReading, TellsHowTheDocumentWasReadWithoutChangingWhatTheLauncherUses) {
    struct Case {
        const char* what;
        std::string text;
        bool refused;
        std::size_t notes;
        std::optional<std::string> sha256;
    };
    // An absent hash key gives no value, while a number under it gives an empty string. The third
    // text has wrong types in both port and sha256, yet only one note is expected.
    const Case cases[] = {
        {"accepted, download keys in any case known",
         R"({"version": "1.5.0", "servers": [{"label": "A"}], "SHA256": "ab", "Signature": "cw=="})",
         false, 0, "ab"},
        {"a typo of a download key is passed over",
         R"({"servers": [{"label": "A"}], "sha265": "ab"})", false, 1, std::nullopt},
        {"a type error refuses the document, which is read all the same",
         R"({"servers": [{"label": "A", "port": "2302"}], "sha256": 5})", true, 1, ""},
        {"not JSON", R"({"servers": [)", true, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh object for each case keeps one text's notes out of the next count.
        ManifestReading reading;
        const ManifestSnapshot noted = manifestFromText(c.text, settings, {}, &reading);
        const ManifestSnapshot plain = manifestFromText(c.text, settings);
        // Comparing the JSON forms covers each server's written fields at once.
        EXPECT_EQ(toJson(noted.manifest.Servers), toJson(plain.manifest.Servers)) << c.what;
        EXPECT_EQ(noted.manifest.Version, plain.manifest.Version) << c.what;
        EXPECT_EQ(noted.downloadSha256, plain.downloadSha256) << c.what;

        EXPECT_EQ(reading.refusal.has_value(), c.refused) << c.what;
        EXPECT_EQ(reading.notes.size(), c.notes) << c.what;
        EXPECT_EQ(reading.downloadSha256, c.sha256) << c.what;
    }

    // The refused text again: its own server A stays in asRead, while the snapshot falls back to
    // the built-in servers.
    ManifestReading reading;
    const ManifestSnapshot used = manifestFromText(cases[2].text, settings, {}, &reading);
    EXPECT_EQ(used.manifest.Servers->front().Label, "Velmora Lite #1") << "the built-in list";
    ASSERT_TRUE(reading.asRead.Servers.has_value());
    EXPECT_EQ(reading.asRead.Servers->front().Label, "A") << "what the admin wrote";
    // The message gives the path servers[0].port, the whole number expected and the string found.
    EXPECT_EQ(reading.refusal->message,
              "неверный тип значения «servers[0].port» в JSON: ожидалось целое число, получено: "
              "строка");
}

}  // namespace
}  // namespace velmora
