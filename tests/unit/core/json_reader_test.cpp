/*
 * Feeds JSON texts to readJson and checks both the status and what is left in the record. Syntax
 * errors and type errors behave differently: a malformed text leaves the record untouched, while a
 * wrongly typed value is skipped, the other fields are still filled and the first such error is
 * returned. Further tests cover key matching, number limits, broken text in strings, deep nesting
 * and the notes a reading context can collect. Many records start with known values so that an
 * untouched field can be told from a cleared one.
 */
#include "core/json_reader.hpp"

#include <gtest/gtest.h>

#include "core/json_writer.hpp"
#include "core/records.hpp"

namespace velmora {
namespace {

TEST(JsonReader, LaterKeyWinsWhateverItsLetterCase) {
    struct Case {
        const char* json;
        std::int64_t port;
    };
    // A later null does not undo an earlier number, so port stays 1. Keys that merely resemble
    // port match nothing and leave the default 0.
    const Case cases[] = {
        {R"({"Port": 2302})", 2302},
        {R"({"PORT": 2302})", 2302},
        {R"({"Port": 2302, "port": 2402})", 2402},
        {R"({"port": 2402, "Port": 2302})", 2302},
        {R"({"port": 1, "port": 2})", 2},
        {R"({"port": 1, "Port": 2, "port": 3})", 3},
        {R"({"port": 1, "port": null})", 1},
        {R"({"por": 1, "ports": 2, "p ort": 3})", 0},
    };
    for (const auto& c : cases) {
        ServerStatus server;
        EXPECT_TRUE(readJson(c.json, server).ok()) << c.json;
        EXPECT_EQ(server.Port, c.port) << c.json;
    }
}

// Matching folds more than ASCII letters, so a three-byte character can equal a one-byte k and
// byte lengths cannot be compared first. The whole key must still match: one letter more or less
// fails.
TEST(JsonReader, ExactKeyPreferredOverOtherCaseForm) {
    EXPECT_TRUE(keyMatchesIgnoringCase("PINGMS", "pingMs"));
    EXPECT_TRUE(
        keyMatchesIgnoringCase("\xE2\x84\xAA"
                               "ey",
                               "key"))
        << "Kelvin sign is a k";
    EXPECT_TRUE(
        keyMatchesIgnoringCase("\xC5\xBF"
                               "tate",
                               "state"))
        << "long s is an s";
    EXPECT_FALSE(keyMatchesIgnoringCase("statee", "state"));
    EXPECT_FALSE(keyMatchesIgnoringCase("stat", "state"));

    // The exact spelling gets no preference. The upper-case key comes later in the text, so its
    // address replaces the first.
    Manifest manifest;
    ASSERT_TRUE(
        readJson(R"({"download_url": "https://a", "DOWNLOAD_URL": "https://b"})", manifest).ok());
    EXPECT_EQ(manifest.DownloadURL, "https://b");
}

TEST(JsonReader, MissingOrNullKeepsWhatWasThereAndNullListBecomesAbsent) {
    Config config{"Survivor", "C:\\DayZ\\DayZ_x64.exe", "-nosplash"};
    // The unknown key holds a nested list and object, which must be stepped over whole.
    ASSERT_TRUE(
        readJson(R"({"nick": null, "Params": "-window", "unknown": [1, {"x": 2}]})", config).ok());
    EXPECT_EQ(config.Nick, "Survivor");
    EXPECT_EQ(config.GamePath, "C:\\DayZ\\DayZ_x64.exe");
    EXPECT_EQ(config.Params, "-window");

    // For a list null is a value of its own: it removes the list already there, whereas null for a
    // text leaves the text alone. An empty array then brings back a list that is present with no
    // items.
    ServerStatus server;
    server.Mods = std::vector<ModInfo>{{"1", "a"}};
    ASSERT_TRUE(readJson(R"({"mods": null})", server).ok());
    EXPECT_FALSE(server.Mods.has_value());

    ASSERT_TRUE(readJson(R"({"mods": []})", server).ok());
    ASSERT_TRUE(server.Mods.has_value());
    EXPECT_TRUE(server.Mods->empty());

    ASSERT_TRUE(readJson("null", config).ok()) << "a null document leaves the record";
    EXPECT_EQ(config.Nick, "Survivor");
}

TEST(JsonReader, IntegerFieldAcceptsOnlyWholeNumbersWithin64Bits) {
    struct Case {
        const char* value;
        bool accepted;
        std::int64_t result;
    };
    // The spelling decides, not just the value: 1.0 and 1e3 are whole numbers but are refused for
    // their fraction or exponent. Both ends of the 64-bit range are accepted, and one step beyond
    // either end is refused.
    const Case cases[] = {
        {"0", true, 0},
        {"-0", true, 0},
        {"1700000000", true, 1700000000},
        {"-42", true, -42},
        {"9223372036854775807", true, INT64_MAX},
        {"-9223372036854775808", true, INT64_MIN},
        {"9223372036854775808", false, 7},
        {"-9223372036854775809", false, 7},
        {"18446744073709551616", false, 7},
        {"1.5", false, 7},
        {"1.0", false, 7},
        {"1e3", false, 7},
        {"1E+2", false, 7},
        {"\"12\"", false, 7},
        {"true", false, 7},
        {"[1]", false, 7},
        {"{}", false, 7},
    };
    for (const auto& c : cases) {
        DiscordPresence presence;
        // Starting from 7 shows that a refused value leaves the field as it was, since neither 0
        // nor a clamped limit appears.
        presence.StartTs = 7;
        std::string json = std::string(R"({"startTs": )") + c.value + "}";
        Status status = readJson(json, presence);
        EXPECT_EQ(status.ok(), c.accepted) << json;
        EXPECT_EQ(presence.StartTs, c.result) << json;
    }
}

TEST(JsonReader, NumbersBeyondADoubleAreWellFormed) {
    // A double ends near 1.8e308, so 400 nines cannot fit in one.
    const std::string huge(400, '9');
    struct Case {
        std::string value;
        bool accepted;  // in an integer field
    };
    // 0.5e309 equals 5e308 and is too large as well, while 1e-400 is too small to be told from
    // zero. All are valid JSON, so only a field that needs an integer may object.
    const Case cases[] = {
        {"1e400", false},
        {"-1E+400", false},
        {"1e-400", false},
        {"0.5e309", false},
        {huge, false},
        {"-" + huge + ".5e3", false},
        {"123456789012345678901234567890", false},
        {"-0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Config config;
        // The number stands both inside a list before nick and directly after it, so skipping has
        // to work in both places for nick to be read.
        ASSERT_TRUE(readJson(R"({"unknown": [)" + c.value +
                                 "], \"nick\": \"kept\", \"x\": " + c.value + "}",
                             config)
                        .ok())
            << "under a key no record has, the number is skipped";
        EXPECT_EQ(config.Nick, "kept");

        DiscordPresence presence;
        Status status = readJson(R"({"details": "d", "startTs": )" + c.value + "}", presence);
        EXPECT_EQ(presence.Details, "d");
        if (c.accepted) {
            EXPECT_EQ(presence.StartTs, 0);
            continue;
        }
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.failure().kind, ErrorKind::invalidInput);
        // The error quotes the number exactly as written, even with hundreds of digits, not a
        // rounded or infinite form.
        EXPECT_NE(status.error().find("число " + c.value), std::string::npos) << status.error();
    }
    // Allowing huge numbers must not loosen the grammar: a leading zero, a fraction after the
    // exponent, a second exponent, a missing digit and a missing comma still fail.
    for (const char* malformed : {"[01e400]", "[1e400.5]", "[1e400e1]", "[-e400]", "[1e400 1]"}) {
        EXPECT_FALSE(JsonDocument::parse(malformed).ok()) << malformed;
    }
}

TEST(JsonReader, TypeErrorStillReadsEveryOtherFieldThenReportsTheFirst) {
    DiscordPresence presence;
    // Both startTs and state have wrong types. The error names startTs, which comes first, and
    // largeImage is still read after the second one.
    Status status = readJson(
        R"({"details": "Chernarus · 12/60", "startTs": 1.5, "state": 5, "largeImage": "chernarus"})",
        presence);
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().find("startTs"), std::string::npos) << status.error();
    EXPECT_NE(status.error().find("1.5"), std::string::npos) << status.error();
    EXPECT_EQ(presence.Details, "Chernarus · 12/60");
    EXPECT_EQ(presence.LargeImage, "chernarus");
    EXPECT_EQ(presence.State, "");
    EXPECT_EQ(presence.StartTs, 0);

    Manifest manifest;
    status = readJson(
        R"({"servers": [{"label": "A", "port": 1}, {"label": "B", "port": "2302"}], "version": "1.5"})",
        manifest);
    ASSERT_FALSE(status.ok());
    // The path counts from 0, so the second server is servers[1]. That server stays in the list
    // with its label; only its port is passed over.
    EXPECT_NE(status.error().find("servers[1].port"), std::string::npos) << status.error();
    EXPECT_EQ(manifest.Version, "1.5");
    ASSERT_TRUE(manifest.Servers.has_value());
    ASSERT_EQ(manifest.Servers->size(), 2u);
    EXPECT_EQ((*manifest.Servers)[1].Label, "B");

    Config config;
    EXPECT_FALSE(readJson(R"([{"nick": "x"}])", config).ok()) << "an array is not a record";
    EXPECT_EQ(config.Nick, "");

    ServerStatus server;
    // Three mismatches in turn: a number for a boolean, an object for a list and a number for a
    // text.
    EXPECT_FALSE(readJson(R"({"online": 1})", server).ok());
    EXPECT_FALSE(readJson(R"({"mods": {"id": "1"}})", server).ok());
    EXPECT_FALSE(readJson(R"({"name": 7})", server).ok());
}

TEST(JsonReader, MalformedDocumentSetsNothing) {
    // Several of these hold a complete nick before the fault, so the whole text has to be checked
    // before anything is stored. The Windows path fails because \D is not a JSON escape.
    const char* documents[] = {
        "",
        "   ",
        R"({"nick": "a")",
        R"({"nick": "a",})",
        R"({"nick": "a"} x)",
        R"({"nick": "a"}{"nick": "b"})",
        R"({nick: "a"})",
        R"({'nick': 'a'})",
        R"({"nick": "a" /* note */})",
        R"({"nick": "tab	inside"})",
        R"({"nick": "\x"})",
        R"({"nick": NaN})",
        R"({"gamePath": "C:\DayZ"})",
        "[1, 2",
    };
    for (const char* document : documents) {
        Config config{"Survivor", "", ""};
        Status status = readJson(document, config);
        EXPECT_FALSE(status.ok()) << document;
        EXPECT_EQ(config.Nick, "Survivor") << document;
    }
}

TEST(JsonReader, InvalidTextInStringsBecomesReplacementCharacter) {
    struct Case {
        const char* name;
        std::string json;
        std::string nick;
    };
    // Bad text costs only the bad unit, not the document: after a lone high surrogate the letter A
    // from the next escape survives. In the last case the first backslash escapes the second, so
    // ud800 is plain text and no surrogate.
    const Case cases[] = {
        {"invalid byte", "{\"nick\": \"a\xFFz\"}", "a\xEF\xBF\xBDz"},
        {"lone high surrogate", R"({"nick": "a\ud83dz"})", "a\xEF\xBF\xBDz"},
        {"lone low surrogate", R"({"nick": "\ude00"})", "\xEF\xBF\xBD"},
        {"high then letter escape", R"({"nick": "\uD83D\u0041"})",
         "\xEF\xBF\xBD"
         "A"},
        {"valid pair", R"({"nick": "\ud83c\udfae"})", "\xF0\x9F\x8E\xAE"},
        {"escaped backslash before u", R"({"nick": "\\ud800"})", "\\ud800"},
    };
    for (const auto& c : cases) {
        Config config;
        EXPECT_TRUE(readJson(c.json, config).ok()) << c.name;
        EXPECT_EQ(config.Nick, c.nick) << c.name;
    }
}

TEST(JsonReader, ListElementsStartEmptyAndRepeatedListKeyReplaces) {
    Manifest manifest;
    // The second list replaces the first instead of adding to it. Its null element still takes a
    // place, as a record with empty fields, which makes the size 2.
    ASSERT_TRUE(readJson(R"({"servers": [{"label": "A", "badge": "X"}],
                             "servers": [{"label": "B"}, null]})",
                         manifest)
                    .ok());
    ASSERT_EQ(manifest.Servers->size(), 2u);
    EXPECT_EQ((*manifest.Servers)[0].Label, "B");
    EXPECT_EQ((*manifest.Servers)[0].Badge, "") << "no field carried over from the replaced list";
    EXPECT_EQ((*manifest.Servers)[1].Label, "");
}

TEST(JsonReader, ReadsTopLevelListsAndRoundTripsWrittenRecords) {
    List<ModInfo> mods;
    ASSERT_TRUE(
        readJson(R"([{"id": "1559212036", "name": "CF"}, {"ID": "12a", "Name": "X"}])", mods).ok());
    ASSERT_EQ(mods->size(), 2u);
    EXPECT_EQ((*mods)[1].ID, "12a");

    Config config{"Tom & Jerry <3>", "C:\\Games\\DayZ\\DayZ_x64.exe", "-nosplash \"quoted\""};
    std::string written = toJson(config);
    EXPECT_NE(written.find(R"(Tom \u0026 Jerry \u003c3\u003e)"), std::string::npos);
    Config back;
    ASSERT_TRUE(readJson(written, back).ok());
    EXPECT_EQ(back.Nick, config.Nick);
    EXPECT_EQ(back.GamePath, config.GamePath);
    EXPECT_EQ(back.Params, config.Params);
}

// A check shows the admin every place where the document is not read as written; the reading
// itself must not change for it.
TEST(JsonReader, NotesTellEveryValueSkippedKeyPassedOverAndListCut) {
    // Each kind of note occurs here. With a limit of 2, server C is cut from the list of three.
    const std::string text = R"({"verison": "1.5", "servers": [
        {"label": "A", "prot": 2302, "port": "2302", "mods": [{"id": 1559212036, "nmae": "CF"}]},
        {"label": "B", "query": 1.5},
        {"label": "C"}],
        "news": 7})";
    Result<JsonDocument> document = JsonDocument::parse(text);
    ASSERT_TRUE(document.ok());

    std::vector<JsonReadNote> notes;
    Manifest noted;
    // Both contexts read one parsed document under the same limits and differ only in the notes
    // list, so any difference in the result would come from taking notes.
    JsonReadContext withNotes(*document, {.maxListItems = 2}, &notes);
    readValue(withNotes, JsonDocument::root, noted);
    Manifest plain;
    JsonReadContext without(*document, {.maxListItems = 2});
    readValue(without, JsonDocument::root, plain);
    EXPECT_EQ(toJson(noted.Servers), toJson(plain.Servers));
    EXPECT_EQ(withNotes.status().error(), without.status().error());
    // The status keeps only the first type error, servers[0].port, although the notes list four.
    EXPECT_EQ(withNotes.status().error(),
              "неверный тип значения «servers[0].port» в JSON: ожидалось целое число, получено: "
              "строка");

    using Kind = JsonReadNote::Kind;
    struct Expected {
        Kind kind;
        std::string path;
        std::string key;
        std::string found;
    };
    // Notes follow the reading order, with the cut coming after the notes from the two servers
    // kept. A wrong type carries the field in its path; an unknown key carries the path of its
    // record, empty at the root, and its own name apart.
    const std::vector<Expected> expected{
        {Kind::unknownKey, "", "verison", ""},
        {Kind::unknownKey, "servers[0]", "prot", ""},
        {Kind::wrongType, "servers[0].port", "", "строка"},
        {Kind::wrongType, "servers[0].mods[0].id", "", "число 1559212036"},
        {Kind::unknownKey, "servers[0].mods[0]", "nmae", ""},
        {Kind::wrongType, "servers[1].query", "", "число 1.5"},
        {Kind::listCut, "servers", "", ""},
        {Kind::wrongType, "news", "", "число 7"},
    };
    ASSERT_EQ(notes.size(), expected.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].kind, expected[i].kind) << i;
        EXPECT_EQ(notes[i].path, expected[i].path) << i;
        EXPECT_EQ(notes[i].key, expected[i].key) << i;
        EXPECT_EQ(notes[i].found, expected[i].found) << i;
    }
    EXPECT_EQ(notes[2].expected, "целое число");
    // Index 6 is the cut: three servers in the text, two kept.
    EXPECT_EQ(notes[6].items, 3u);
    EXPECT_EQ(notes[6].kept, 2u);
    // An unknown key comes with the keys its record knows, to tell a likely typo.
    EXPECT_EQ(std::vector<std::string_view>(notes[0].knownKeys.begin(), notes[0].knownKeys.end()),
              (std::vector<std::string_view>{"version", "download_url", "servers", "news"}));
    EXPECT_EQ(notes[4].knownKeys.size(), 2u);
}

TEST(JsonReader, DeeplyNestedInputIsReadWithoutRecursion) {
    const std::size_t depth = 200000;
    // First 200,000 nested lists sit under an unknown key and must be skipped to reach nick. A
    // recursive reader would need a stack frame for each level.
    std::string json = R"({"ignored": )" + std::string(depth, '[') + std::string(depth, ']') +
                       R"(, "nick": "deep"})";
    Config config;
    ASSERT_TRUE(readJson(json, config).ok());
    EXPECT_EQ(config.Nick, "deep");

    // Here the same nesting stands where a mod record belongs, so the result is an ordinary
    // failure and not an exhausted stack.
    std::string deepMods =
        R"({"mods": [)" + std::string(depth, '[') + std::string(depth, ']') + "]}";
    ServerStatus server;
    EXPECT_FALSE(readJson(deepMods, server).ok());
}

}  // namespace
}  // namespace velmora
