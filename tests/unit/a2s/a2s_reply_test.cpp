#include "community/a2s/a2s_reply.hpp"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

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
    EXPECT_EQ(request, "\xFF\xFF\xFF\xFF\x54Source Engine Query\0"s);
    EXPECT_EQ(request.size(), 25u);

    const std::string challenge = "\x5A\x00\xFF\x01"s;
    const std::string challenged = a2sInfoRequest(challenge);
    EXPECT_EQ(challenged.size(), 29u);
    EXPECT_EQ(challenged, request + challenge);
}

TEST(A2SChallenge, NeedsMoreThanEightBytesWithAAtOffsetFour) {
    EXPECT_TRUE(isA2SChallenge("\xFF\xFF\xFF\xFF\x41\x5A\x00\xFF\x01"s));
    EXPECT_EQ(a2sChallengeBytes("\xFF\xFF\xFF\xFF\x41\x5A\x00\xFF\x01\x77"s), "\x5A\x00\xFF\x01"s);
    EXPECT_TRUE(isA2SChallenge("\x00\x00\x00\x00\x41\x01\x02\x03\x04"s));
    EXPECT_FALSE(isA2SChallenge("\xFF\xFF\xFF\xFF\x41\x01\x02\x03"s));
    EXPECT_FALSE(isA2SChallenge("\xFF\xFF\xFF\xFF\x49\x01\x02\x03\x04"s));
    EXPECT_FALSE(isA2SChallenge(""));
}

struct ReplyCase {
    const char* what;
    std::string reply;
    std::string error;  // empty when the reply reads
    A2SInfo expected;
};

class A2SInfoReply : public testing::TestWithParam<ReplyCase> {};

TEST_P(A2SInfoReply, ReadsAsExpected) {
    const ReplyCase& c = GetParam();
    Result<A2SInfo> parsed = parseA2SInfo(c.reply);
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

const std::string unexpected(unexpectedReplyText);
const std::string shortReply(shortReplyText);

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

}  // namespace
}  // namespace velmora
