/*
 * Checks how a rules request is built, how a reply sent in pieces is put back together, and how
 * the whole reply is read into keys and values. The split tests cut a known reply with
 * splitFakeReply and feed the pieces through assemble into one SplitReply, which answers with an
 * error, with nothing yet, or with the joined bytes. The refusal tests damage single header bytes
 * or cut the bytes short and compare the exact error text. Literals with zero bytes inside carry
 * the s suffix, since a plain C string would end at the first of them.
 */
#include "community/a2s/rules_reply.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "community/a2s/a2s_reply.hpp"
#include "fake_a2s_server.hpp"

namespace velmora {
namespace {

using namespace std::string_literals;
using testsupport::splitFakeReply;

// Called without an argument, the request has four FF bytes where the challenge goes. The second
// challenge has a zero as its second byte, so handling it as a C string would send one byte of it
// instead of four.
TEST(A2SRulesRequest, AsksForAChallengeThenCarriesItVerbatim) {
    EXPECT_EQ(a2sRulesRequest(), "\xFF\xFF\xFF\xFF\x56\xFF\xFF\xFF\xFF"s);
    EXPECT_EQ(a2sRulesRequest("\x5A\x00\xFF\x01"s), "\xFF\xFF\xFF\xFF\x56\x5A\x00\xFF\x01"s);
}

// Feeds the pieces in order and gives what the last one made of them.
Result<std::optional<std::string>> assemble(const std::vector<std::string>& pieces) {
    SplitReply split;
    // A success without a value, so an empty list of pieces counts as not yet whole.
    Result<std::optional<std::string>> outcome = std::optional<std::string>{};
    for (const std::string& piece : pieces) {
        outcome = split.add(piece);
        // Stops at the first refusal or the first whole reply; pieces after that are not fed.
        if (!outcome || *outcome) {
            return outcome;
        }
    }
    return outcome;
}

// One rule in 32 bytes: four of prefix, the type 45, a two-byte count, then key and value, each
// closed by a zero. Cut every 7 bytes, that is four full pieces and one of 4.
const std::string reply = "\xFF\xFF\xFF\xFF\x45\x01\x00key\0value of some length\0"s;

TEST(SplitReply, JoinsPiecesInNumberOrderWithOrWithoutTheSizeField) {
    for (bool sizeField : {true, false}) {
        const std::vector<std::string> pieces = splitFakeReply(reply, 7, sizeField);
        ASSERT_EQ(pieces.size(), 5u);
        EXPECT_TRUE(isSplitPiece(pieces[0]));
        EXPECT_FALSE(isSplitPiece(reply));

        Result<std::optional<std::string>> inOrder = assemble(pieces);
        // ok() says that no piece was refused, the optional says whether the reply is complete;
        // both must hold before the double dereference.
        ASSERT_TRUE(inOrder.ok() && *inOrder) << sizeField;
        EXPECT_EQ(**inOrder, reply);

        // Last first, a piece twice, a piece of another reply in between.
        std::vector<std::string> mixed{pieces[4], pieces[2], pieces[2], pieces[0]};
        // Has number 1 but another id. A collector that started over here would lose pieces 4, 2
        // and 0, and the two that follow could not complete the reply.
        mixed.push_back(splitFakeReply(reply, 7, sizeField, false, 0x1234)[1]);
        mixed.insert(mixed.end(), {pieces[1], pieces[3]});
        Result<std::optional<std::string>> shuffled = assemble(mixed);
        ASSERT_TRUE(shuffled.ok() && *shuffled) << sizeField;
        EXPECT_EQ(**shuffled, reply);

        Result<std::optional<std::string>> missing =
            assemble({pieces[0], pieces[1], pieces[3], pieces[4]});
        ASSERT_TRUE(missing.ok());
        EXPECT_FALSE(*missing) << "a reply without one of its pieces is never whole";
    }
    // A reply that fits in one piece.
    Result<std::optional<std::string>> one = assemble(splitFakeReply(reply, 4096, true));
    ASSERT_TRUE(one.ok() && *one);
    EXPECT_EQ(**one, reply);
}

TEST(SplitReply, RefusesWhatItCannotOrMustNotPutTogether) {
    const std::vector<std::string> pieces = splitFakeReply(reply, 7, true);
    // The piece count sits at offset 8 and the number at offset 9. Numbers start at 0, so with
    // five pieces 5 is the first one out of range.
    std::string numberPastTotal = pieces[1];
    numberPastTotal[9] = '\x05';
    std::string noPieces = pieces[0];
    noPieces[8] = '\x00';
    std::string otherTotal = pieces[1];
    otherTotal[8] = '\x06';
    const std::string unexpected(unexpectedReplyText);
    const std::string oversized(oversizedReplyText);

    struct Case {
        const char* what;
        std::vector<std::string> pieces;
        std::string error;
    };
    // The size field makes the header 12 bytes long, so a piece cut to 11 still has its number but
    // not its full header. The oversized reply passes the limit by the 32 bytes of the real one.
    const Case cases[] = {
        {"compressed", {splitFakeReply(reply, 7, true, true)[0]}, std::string(compressedReplyText)},
        {"a piece numbered past the count", {numberPastTotal}, unexpected},
        {"a count of no pieces", {noPieces}, unexpected},
        {"pieces that disagree on the count", {pieces[0], otherTotal}, unexpected},
        {"a header cut short", {"\xFE\xFF\xFF\xFF\x01\x00\x00\x00\x02"s}, unexpected},
        {"a first piece without the reply's own header",
         splitFakeReply("not a reply at all", 7, true), unexpected},
        // Found by the fuzz target: reading the reply's head past the end of its piece.
        {"the only piece shorter than the header with the size field",
         {"\xFE\xFF\xFF\xFF\x01\x00\x00\x00\x01\x00\x45"s},
         unexpected},
        {"a single piece that is only its header",
         {"\xFE\xFF\xFF\xFF\x01\x00\x00\x00\x01\x00"s},
         unexpected},
        {"a piece shorter than its header",
         {pieces[0], pieces[1].substr(0, 11), pieces[2], pieces[3], pieces[4]},
         unexpected},
        {"a reply grown past its limit",
         splitFakeReply(reply + std::string(maxRulesReplySize, 'x'), 60000, true), oversized},
    };
    for (const Case& c : cases) {
        Result<std::optional<std::string>> outcome = assemble(c.pieces);
        ASSERT_FALSE(outcome.ok()) << c.what;
        EXPECT_EQ(outcome.error(), c.error) << c.what;
        EXPECT_EQ(outcome.failure().kind, ErrorKind::protocol) << c.what;
    }
}

// The first four bytes are zeros here, so their value is not checked, while the type after them
// is. Bytes after the two counted rules are ignored.
TEST(A2SRules, ReadsEachRuleAndRefusesACutList) {
    // The rules view into the reply, which must outlive them.
    const std::string whole = "\x00\x00\x00\x00\x45\x02\x00\x01\x02\0\x03\x04\0name\0\0trailing"s;
    Result<std::vector<A2SRule>> rules = parseA2SRules(whole);
    ASSERT_TRUE(rules.ok()) << rules.error();
    ASSERT_EQ(rules->size(), 2u);
    EXPECT_EQ((*rules)[0].key, "\x01\x02"s);
    EXPECT_EQ((*rules)[0].value, "\x03\x04"s);
    EXPECT_EQ((*rules)[1].key, "name");
    EXPECT_EQ((*rules)[1].value, "");

    const std::string shortReply(shortReplyText);
    const std::string unexpected(unexpectedReplyText);
    // A missing or different type byte makes the reply unexpected. Once 45 is there, a list that
    // ends before its count is met is short, even when 65535 rules are announced and none follows.
    const std::pair<std::string, std::string> refused[] = {
        {"", unexpected},
        {"\xFF\xFF\xFF\xFF"s, unexpected},
        {"\xFF\xFF\xFF\xFF\x49\x01\x00k\0v\0"s, unexpected},
        {"\xFF\xFF\xFF\xFF\x45"s, shortReply},
        {"\xFF\xFF\xFF\xFF\x45\x01"s, shortReply},
        {"\xFF\xFF\xFF\xFF\x45\x02\x00k\0v\0"s, shortReply},
        {"\xFF\xFF\xFF\xFF\x45\x01\x00k\0v"s, shortReply},
        {"\xFF\xFF\xFF\xFF\x45\x01\x00k"s, shortReply},
        {"\xFF\xFF\xFF\xFF\x45\xFF\xFF"s, shortReply},
    };
    for (const auto& [bytes, error] : refused) {
        Result<std::vector<A2SRule>> read = parseA2SRules(bytes);
        ASSERT_FALSE(read.ok()) << bytes.size();
        EXPECT_EQ(read.error(), error) << bytes.size();
    }
}

}  // namespace
}  // namespace velmora
