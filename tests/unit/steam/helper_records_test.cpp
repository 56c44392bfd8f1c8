/*
 * Pins down the text lines exchanged with the workshop helper: records that report its state, one
 * to a line, and a request of several lines that gives it its work. Values go through the
 * formatter and then the parser, so a change to one side alone fails here. The two sides treat bad
 * input differently: a line that is no record reads as nothing, while a bad request is refused
 * with a message. The last two tests check that progress numbers are brought into range before
 * they are shown.
 */
#include "steam/workshop/helper_records.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/json_writer.hpp"
#include "core/utf8.hpp"
#include "steam/workshop/workshop_run.hpp"

namespace velmora {
namespace {

using ::testing::ElementsAre;

// Turns a parse result into text, so that records are compared and printed as lines. "nothing"
// cannot be mistaken for a record, because a formatted record ends in a line feed.
std::string shown(const std::optional<HelperRecord>& record) {
    return record ? formatRecord(*record) : "nothing";
}

TEST(HelperRecords, EachRecordIsOneLineThatReadsBackTheSame) {
    // The lines are written out in full, since a round trip alone would still pass if formatter
    // and parser were wrong in the same way. An escaped backslash is two characters on the wire
    // and therefore four in the literal.
    const std::pair<HelperRecord, const char*> cases[] = {
        {HelloRecord{1}, "velmora-workshop 1\n"},
        {CallRecord{"SteamAPI_Init"}, "call SteamAPI_Init\n"},
        {ProgressRecord{1, 3, 2, 45}, "progress 1 3 2 45\n"},
        {ProgressRecord{0, 3, std::nullopt, 0}, "progress 0 3 - 0\n"},
        {DoneRecord{}, "done\n"},
        {FailedRecord{Failure{"таймаут загрузки модов", ErrorKind::timeout}},
         "failed timeout таймаут загрузки модов\n"},
        // A system's text may hold line ends and the path backslashes.
        {FailedRecord{
             Failure{"Failed to load C:\\Games\\steam_api64.dll: bad\r\nimage", ErrorKind::io}},
         "failed io Failed to load C:\\\\Games\\\\steam_api64.dll: bad\\r\\nimage\n"},
        {FailedRecord{Failure{"", ErrorKind::cancelled}}, "failed cancelled \n"},
        {RefusedRecord{4}, "refused 4\n"},
        {LacksDlcRecord{2968040}, "lacks 2968040\n"},
        {SubscribedRecord{2}, "subscribed 2\n"},
    };
    for (const auto& [record, line] : cases) {
        EXPECT_EQ(formatRecord(record), line);
        // The parser takes a line without its line feed, so the last character is cut off first.
        // Formatting puts it back: "refused 4" is parsed and shown as "refused 4\n", the line it
        // began as.
        std::string_view text(line);
        EXPECT_EQ(shown(parseRecord(text.substr(0, text.size() - 1))), line);
    }
}

TEST(HelperRecords, ALineThatIsNoRecordReadsAsNothing) {
    // These near misses fix how strict the parser is: one space between fields, no field too many,
    // numbers that fill their whole field, lower-case words. 4294967296 is one more than 32 bits
    // can hold, so a DLC number has to fit in 32 bits.
    for (const char* line : {
             "",
             "velmora-workshop",
             "velmora-workshop one",
             "call",
             "call ",
             "call two words",
             "call Steam;rm",
             "progress 1 2 3",
             "progress 1 2 x 4",
             "progress a 2 - 4",
             "progress 1 2 - 4 5",
             "progress 1  2 - 4",
             "done now",
             "failed",
             "failed nokind text",
             "failed io ends in a lone backslash \\",
             "failed io unknown \\t escape",
             "refused",
             "refused -1",
             "refused 1.5",
             "lacks",
             "lacks Frostline",
             "lacks 4294967296",
             "subscribed",
             "subscribed one",
             "[S_API] SteamAPI_Init(): Loaded",
             "DONE",
         }) {
        EXPECT_EQ(shown(parseRecord(line)), "nothing") << line;
    }
}

TEST(HelperRecords, TheReaderFindsRecordsHoweverThePipeCutsThem) {
    // The third line is no record and must be skipped without harm to the lines around it.
    const std::string output =
        "velmora-workshop 1\ncall load\nnoise from a library\nprogress 0 2 - 0\ndone\n";
    std::vector<std::string> whole;
    HelperRecordReader once;
    for (const HelperRecord& record : once.feed(output)) {
        whole.push_back(formatRecord(record));
    }
    EXPECT_THAT(whole,
                ElementsAre("velmora-workshop 1\n", "call load\n", "progress 0 2 - 0\n", "done\n"));

    // Single bytes are the hardest cut: the reader has to keep the unfinished line between calls
    // and give the record when the line feed arrives. The view passed in points at the loop's own
    // variable, so what is held back has to be a copy.
    std::vector<std::string> byteByByte;
    HelperRecordReader slow;
    for (char c : output) {
        for (const HelperRecord& record : slow.feed(std::string_view(&c, 1))) {
            byteByByte.push_back(formatRecord(record));
        }
    }
    EXPECT_EQ(byteByByte, whole);
}

TEST(HelperRecords, AnOverlongLineIsDroppedWholeAndTheNextOneRead) {
    HelperRecordReader reader;
    // The first feed is already five bytes over the limit, "call " and the flood. The second has
    // no line feed before it, so it continues the same line and its "done" must not count. The
    // line feed that opens the third feed ends the dropped line, and the "done" after it is the
    // one record expected.
    const std::string flood(HelperRecordReader::maxRecordLength, 'x');
    EXPECT_TRUE(reader.feed("call " + flood).empty());
    EXPECT_TRUE(reader.feed(flood + "done").empty());
    std::vector<HelperRecord> after = reader.feed("\ndone\n");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(formatRecord(after[0]), "done\n");
}

TEST(HelperRecords, TheRequestReadsBackTheSameOrSaysWhichLineIsWrong) {
    // The path holds a backslash and a line feed, which must be escaped or the library line would
    // break in two. The second item has the largest unsigned 64-bit number; one more is refused in
    // the table below.
    HelperRequest request{pathFromUtf8("/games/Day Z\\new\nline/libsteam_api.so"),
                          {{1559212036, true}, {18446744073709551615u, false}},
                          {1151700, 2968040},
                          pathFromUtf8("/games/steamapps/workshop/content/221100"),
                          {}};
    std::string text = formatRequest(request);
    EXPECT_EQ(text,
              "library /games/Day Z\\\\new\\nline/libsteam_api.so\n"
              "item 1559212036 named\nitem 18446744073709551615 unnamed\n"
              "dlc 1151700\ndlc 2968040\n"
              "workshop /games/steamapps/workshop/content/221100\n");
    Result<HelperRequest> read = parseRequest(text);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->library, request.library);
    ASSERT_EQ(read->items.size(), 2u);
    EXPECT_EQ(read->items[1].id, 18446744073709551615u);
    EXPECT_FALSE(read->items[1].named);
    EXPECT_EQ(read->dlc, request.dlc);
    EXPECT_EQ(read->workshop, request.workshop);
    // The workshop line may be left out, which gives an empty path and no error.
    EXPECT_TRUE(parseRequest("library /a\n")->workshop.empty());

    // The other kind of request names only items to unsubscribe from.
    HelperRequest removal{pathFromUtf8("/a"), {}, {}, {}, {1001, 18446744073709551615u}};
    EXPECT_EQ(formatRequest(removal),
              "library /a\nunsubscribe 1001\nunsubscribe 18446744073709551615\n");
    Result<HelperRequest> readRemoval = parseRequest(formatRequest(removal));
    ASSERT_TRUE(readRemoval.ok()) << readRemoval.error();
    EXPECT_TRUE(readRemoval->items.empty());
    EXPECT_THAT(readRemoval->unsubscribe, ElementsAre(1001u, 18446744073709551615u));

    // Lines are counted from one, and the number names the line that breaks the rule: for a
    // repeated library or workshop the second one, for mixed kinds of work the later one,
    // whichever kind came first. A missing library has no line to point at and gets a message of
    // its own.
    const std::pair<const char*, const char*> wrong[] = {
        {"", "в запросе нет библиотеки"},
        {"item 1 named\n", "в запросе нет библиотеки"},
        {"library /a\nitem 18446744073709551616 named\n", "строка 2 запроса непонятна"},
        {"library /a\nitem 1 maybe\n", "строка 2 запроса непонятна"},
        {"library /a\nlibrary /b\n", "строка 2 запроса непонятна"},
        {"library \n", "строка 1 запроса непонятна"},
        {"library /a\ndlc 4294967296\n", "строка 2 запроса непонятна"},
        {"library /a\ndlc Livonia\n", "строка 2 запроса непонятна"},
        {"library /a\nworkshop /w\nworkshop /v\n", "строка 3 запроса непонятна"},
        {"library /a\nunsubscribe x\n", "строка 2 запроса непонятна"},
        // One request does one kind of work.
        {"library /a\nitem 1 named\nunsubscribe 2\n", "строка 3 запроса непонятна"},
        {"library /a\nunsubscribe 2\nitem 1 named\n", "строка 3 запроса непонятна"},
    };
    for (const auto& [input, message] : wrong) {
        Result<HelperRequest> refused = parseRequest(input);
        ASSERT_FALSE(refused.ok()) << input;
        EXPECT_EQ(refused.error(), message) << input;
    }
}

// Whatever a helper reports, the page gets a record it can draw.
TEST(HelperRecords, TheProgressThePageSeesIsSane) {
    // Two mods are at work, so indexes 0 and 1 have names and the total shown is 2 whatever the
    // record claims. The record {-1, 9, 2, 5} thus becomes 0 of 2 without a name, as index 2 is
    // past the end.
    const std::vector<mod> work = {{{"1001", "Alpha"}, 1001}, {{"1002", "Bravo"}, 1002}};
    struct Case {
        ProgressRecord record;
        ModProgress seen;
    };
    const Case cases[] = {
        {{1, 2, 1, 45}, {true, 1, 2, "Bravo", 45}},
        {{0, 2, std::nullopt, 0}, {true, 0, 2, "", 0}},
        {{0, 2, 0, 500}, {true, 0, 2, "Alpha", 100}},
        {{0, 2, 0, -7}, {true, 0, 2, "Alpha", 0}},
        {{-1, 9, 2, 5}, {true, 0, 2, "", 5}},
        {{7, 2, 99999, 5}, {true, 2, 2, "", 5}},
    };
    for (const Case& test : cases) {
        ModProgress seen = progressOf(test.record, work);
        // The record stands in front on both sides, so a failure shows which case it belongs to.
        EXPECT_EQ(formatRecord(test.record) + " " + toJson(seen),
                  formatRecord(test.record) + " " + toJson(test.seen));
    }
}

TEST(HelperRecords, DownloadPercentStaysWithinZeroAndAHundred) {
    constexpr std::uint64_t huge = 18446744073709551615u;  // -1 written into a counter
    struct Case {
        std::uint64_t downloaded;
        std::uint64_t total;
        std::optional<std::int64_t> percent;
    };
    // Percentages are rounded down, so 2 of 3 gives 66. A counter with a small negative number
    // written into it is huge: as the downloaded count, huge - 4 (that is, -5) reads as 0 percent,
    // while as the total it leaves no percent at all, just as a total of zero does.
    const Case cases[] = {
        {0, 0, std::nullopt},
        {50, 100, 50},
        {2, 3, 66},
        {500, 100, 100},
        {huge - 4, 100, 0},
        {5, huge - 99, std::nullopt},
        {huge, huge, std::nullopt},
        // Large enough that bytes times 100 would not fit in 64 bits.
        {4611686018427387904u, 9223372036854775807u, 50},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(downloadPercent(test.downloaded, test.total), test.percent)
            << test.downloaded << "/" << test.total;
    }
}

}  // namespace
}  // namespace velmora
