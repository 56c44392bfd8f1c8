/*
 * Checks the A2S info query, the recognition of challenges and the parsing of info replies against
 * packets written out byte by byte. `infoReply` supplies the six bytes in front, and the tests add
 * the fields behind them. A table covers the fields up to the maximum players, where a short reply
 * is an error; the later tests cover what follows, where a cut reply still reads and only loses
 * the missing fields. Literals with 00 bytes need the `s` suffix, because a plain C string would
 * end at the first one.
 */
#include "community/a2s/a2s_reply.hpp"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "community/a2s/server_keywords.hpp"
#include "core/text.hpp"

namespace velmora {
namespace {

using namespace std::string_literals;

// An info reply: the FF FF FF FF header, "I" and protocol 17, then `body`.
std::string infoReply(const std::string& body) {
    return "\xFF\xFF\xFF\xFFI\x11"s + body;
}

TEST(A2SRequest, IsTheTwentyFiveByteQueryAndCarriesTheChallengeVerbatim) {
    const std::string request = a2sInfoRequest();
    // Four header bytes, the kind byte, 19 characters of text and the closing 00 make 25.
    EXPECT_EQ(request, "\xFF\xFF\xFF\xFF\x54Source Engine Query\0"s);
    EXPECT_EQ(request.size(), 25u);

    // Holds a 00 and an FF byte, so a request that treated the challenge as text would be cut or
    // changed.
    const std::string challenge = "\x5A\x00\xFF\x01"s;
    const std::string challenged = a2sInfoRequest(challenge);
    EXPECT_EQ(challenged.size(), 29u);
    EXPECT_EQ(challenged, request + challenge);
}

TEST(A2SChallenge, NeedsMoreThanEightBytesWithAAtOffsetFour) {
    EXPECT_TRUE(isA2SChallenge("\xFF\xFF\xFF\xFF\x41\x5A\x00\xFF\x01"s));
    // The challenge is bytes 5 to 8; the tenth byte, 77, must not be included.
    EXPECT_EQ(a2sChallengeBytes("\xFF\xFF\xFF\xFF\x41\x5A\x00\xFF\x01\x77"s), "\x5A\x00\xFF\x01"s);
    // The first four bytes are not checked, only the length and the kind byte.
    EXPECT_TRUE(isA2SChallenge("\x00\x00\x00\x00\x41\x01\x02\x03\x04"s));
    // Eight bytes leave just three for the challenge, one too few.
    EXPECT_FALSE(isA2SChallenge("\xFF\xFF\xFF\xFF\x41\x01\x02\x03"s));
    EXPECT_FALSE(isA2SChallenge("\xFF\xFF\xFF\xFF\x49\x01\x02\x03\x04"s));
    EXPECT_FALSE(isA2SChallenge(""));
}

// The fields every info reply carries up to the maximum players.
struct BasicFields {
    std::string Name;
    std::string Map;
    std::int64_t Players = 0;
    std::int64_t Max = 0;
};

struct ReplyCase {
    // Also becomes the test's name, so it must stay unique after the naming function has replaced
    // other characters.
    const char* what;
    std::string reply;
    std::string error;  // empty when the reply reads
    // Not looked at when `error` is set.
    BasicFields expected;
};

class A2SInfoReply : public testing::TestWithParam<ReplyCase> {};

TEST_P(A2SInfoReply, ReadsAsExpected) {
    const ReplyCase& c = GetParam();
    Result<A2SInfo> parsed = parseA2SInfo(c.reply);
    // A failed result has no fields to compare, so this branch checks the message and the kind and
    // then returns.
    if (!c.error.empty()) {
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error(), c.error);
        EXPECT_EQ(parsed.failure().kind, ErrorKind::protocol);
        return;
    }
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed->Name, c.expected.Name);
    EXPECT_EQ(parsed->Map, c.expected.Map);
    EXPECT_EQ(parsed->Players, c.expected.Players);
    EXPECT_EQ(parsed->Max, c.expected.Max);
}

// Built from the named constants so that the table does not repeat their wording.
const std::string unexpected(unexpectedReplyText);
const std::string shortReply(shortReplyText);

// After the four texts come two bytes that are not checked here, then players and maximum: in
// \xAC\x5F\x0A\x3C these are 0A = 10 and 3C = 60. The cases also fix which error applies. Fewer
// than six bytes or another kind byte is an unexpected reply, while six bytes with the right kind
// and nothing behind them is a short one. C8 and FF must read as 200 and 255, which a signed char
// would turn negative.
INSTANTIATE_TEST_SUITE_P(
    Cases, A2SInfoReply,
    testing::Values(
        ReplyCase{"full",
                  infoReply("Velmora #1\0chernarusplus\0dayz\0DayZ\0\xAC\x5F\x0A\x3C\0dw"s),
                  "",
                  {"Velmora #1", "chernarusplus", 10, 60}},
        ReplyCase{"ends right after max players",
                  infoReply("N\0M\0f\0g\0\x01\x02\x05\x06"s),
                  "",
                  {"N", "M", 5, 6}},
        ReplyCase{
            "ends at the players byte", infoReply("N\0M\0f\0g\0\x01\x02\x05"s), shortReply, {}},
        ReplyCase{"header not FF FF FF FF",
                  "\x00\x01\x02\x03I\x11N\0M\0f\0g\0\x01\x02\x07\x08"s,
                  "",
                  {"N", "M", 7, 8}},
        ReplyCase{"players and max above 127",
                  infoReply("N\0M\0f\0g\0\x01\x02\xC8\xFF"s),
                  "",
                  {"N", "M", 200, 255}},
        ReplyCase{"texts are raw UTF-8",
                  infoReply("Сервер\0Черно\0f\0g\0\x01\x02\x01\x02"s),
                  "",
                  {"Сервер", "Черно", 1, 2}},
        ReplyCase{"empty texts", infoReply("\0\0\0\0\x01\x02\x03\x04"s), "", {"", "", 3, 4}},
        ReplyCase{"exactly six bytes", infoReply(""), shortReply, {}},
        ReplyCase{"name without terminator", infoReply("Velmora without end"), shortReply, {}},
        ReplyCase{"nothing after the name", infoReply("N\0"s), shortReply, {}},
        ReplyCase{"five bytes", "\xFF\xFF\xFF\xFFI"s, unexpected, {}},
        ReplyCase{"empty", "", unexpected, {}},
        ReplyCase{"challenge kind", "\xFF\xFF\xFF\xFF\x41\x01\x02\x03\x04"s, unexpected, {}},
        ReplyCase{"eight-byte challenge", "\xFF\xFF\xFF\xFF\x41\x01\x02\x03"s, unexpected, {}},
        ReplyCase{
            "other kind", "\xFF\xFF\xFF\xFF\x6D\x11N\0M\0f\0g\0\x01\x02\x05\x06"s, unexpected, {}}),
    [](const testing::TestParamInfo<ReplyCase>& param) {
        // GoogleTest accepts only letters, digits and underscores here, so "eight-byte challenge"
        // becomes "eight_byte_challenge".
        std::string name;
        for (const char* c = param.param.what; *c != '\0'; ++c) {
            if (isAsciiLetter(*c) || isAsciiDigit(*c)) {
                name.push_back(*c);
            } else {
                name.push_back('_');
            }
        }
        return name;
    });

// The fields after the maximum-players byte as a DayZ server sends them: bots, server type,
// environment, visibility, VAC, the version, the extra data flags and what they announce.
std::string laterFields(char visibility, unsigned char extraData, const std::string& announced) {
    // The braces build the string from single characters, so the leading 00 is kept. Visibility is
    // the fourth byte, a position the truncation test relies on.
    return std::string{'\0', 'd', 'w', visibility, '\x01'} + "1.26.159040\0"s +
           static_cast<char>(extraData) + announced;
}

const std::string basicFields = "N\0M\0dayz\0DayZ\0\xAC\x5F\x0A\x3C"s;
// Little-endian: 08FE is 2302.
const std::string gamePort = "\xFE\x08"s;
const std::string steamId = "\x01\x00\x00\x00\x00\x00\x40\x01"s;
const std::string gameId = "\xAC\x5F\x03\x00\x00\x00\x00\x00"s;

TEST(A2SInfoLaterFields, ReadsThePasswordAndTheKeywordsAfterTheExtraData) {
    // The announced fields must stand in the protocol's fixed order, whatever the order of the
    // flags: port, Steam id, keywords, game id.
    const std::string reply = infoReply(
        basicFields + laterFields('\x01', 0x80 | 0x10 | 0x20 | 0x01,
                                  gamePort + steamId + "battleye,no3rd,lqs7,21:05\0"s + gameId));
    Result<A2SInfo> info = parseA2SInfo(reply);
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(info->Players, 10);
    EXPECT_EQ(info->Max, 60);
    EXPECT_TRUE(info->Passworded);
    EXPECT_EQ(info->GamePort, 2302);
    EXPECT_EQ(info->Queue, 7);
    EXPECT_EQ(info->TimeOfDay, "21:05");
    EXPECT_TRUE(info->FirstPersonOnly);
    EXPECT_TRUE(info->BattlEye);

    // Cut anywhere after the maximum players, the reply still reads, and each later field is
    // either what the whole reply says or empty: never a value made of the wrong bytes.
    const std::size_t afterMax = infoReply(basicFields).size();
    // Stops one byte before the full length, as the whole reply has been checked above.
    for (std::size_t size = afterMax; size < reply.size(); ++size) {
        Result<A2SInfo> cut = parseA2SInfo(std::string_view(reply).substr(0, size));
        ASSERT_TRUE(cut.ok()) << size << ": " << cut.error();
        EXPECT_EQ(cut->Max, 60) << size;
        // The visibility byte lies at offset afterMax + 3, so it is present only from size
        // afterMax + 4 on.
        EXPECT_EQ(cut->Passworded, size > afterMax + 3) << size;
        EXPECT_TRUE(cut->GamePort == 0 || cut->GamePort == 2302) << size;
        EXPECT_TRUE(cut->Queue == 0 || cut->Queue == 7) << size;
        // A cut after "21:0" must give no time at all, not a shortened one.
        EXPECT_TRUE(cut->TimeOfDay.empty() || cut->TimeOfDay == "21:05") << size;
        // True for the one cut that ends in "lqs7,". Without the comma more digits could follow,
        // so the check above allows 0 as well.
        if (reply.compare(size - 1, 1, ",") == 0 && reply.compare(size - 5, 4, "lqs7") == 0) {
            EXPECT_EQ(cut->Queue, 7) << "a tag with its comma is whole";
        }
    }
}

TEST(A2SInfoLaterFields, FollowsTheExtraDataFlags) {
    struct Case {
        const char* what;
        std::string later;
        bool passworded;
        std::int64_t queue;
        bool firstPersonOnly;
    };
    // The 11 is "no3rd," (6) plus ",lqs5" (5), and the 1 is the 00 byte, so the keywords fill
    // keywordFieldSize exactly. A field that full may have been cut by the server, so its last tag
    // is ignored and the queue stays 0. One x fewer leaves a byte spare, and lqs5 counts.
    const std::string full(keywordFieldSize - 1 - 11, 'x');
    // Flag 0x20 announces keywords, 0x80 the game port and 0x40 the spectator port and name; each
    // field must be stepped over correctly to reach the next. Where the text breaks off, tags
    // closed by a comma still count and the last one does not: "no3rd,lqs5" without its 00 gives
    // first person but no queue. The version without its end still reports the password, because
    // visibility comes before it.
    const Case cases[] = {
        {"keywords without the other fields", laterFields('\0', 0x20, "no3rd,lqs2\0"s), false, 2,
         true},
        {"the spectator port and name come before the keywords",
         laterFields('\0', 0x40 | 0x20, "\x87\x69TV\0lqs3,no3rd\0"s), false, 3, true},
        {"no keywords flag: the text after it is not keywords",
         laterFields('\x01', 0x80, gamePort + "lqs4,no3rd\0"s), true, 0, false},
        {"no extra data at all", laterFields('\0', 0x00, ""), false, 0, false},
        {"keywords without their 00 byte", laterFields('\0', 0x20, "no3rd,lqs5"), false, 0, true},
        {"keywords that fill their room", laterFields('\0', 0x20, "no3rd," + full + ",lqs5\0"s),
         false, 0, true},
        {"keywords one byte short of their room",
         laterFields('\0', 0x20, "no3rd," + full.substr(1) + ",lqs5\0"s), false, 5, true},
        {"the game port cut", laterFields('\0', 0x80 | 0x20, "\xFE"s), false, 0, false},
        {"version without its 00 byte", std::string{'\0', 'd', 'w', '\x01', '\x01'} + "1.26", true,
         0, false},
    };
    for (const Case& c : cases) {
        Result<A2SInfo> info = parseA2SInfo(infoReply(basicFields + c.later));
        // Damage in the later fields must never make the reply itself fail.
        ASSERT_TRUE(info.ok()) << c.what << ": " << info.error();
        EXPECT_EQ(info->Passworded, c.passworded) << c.what;
        EXPECT_EQ(info->Queue, c.queue) << c.what;
        EXPECT_EQ(info->FirstPersonOnly, c.firstPersonOnly) << c.what;
    }
}

}  // namespace
}  // namespace velmora
