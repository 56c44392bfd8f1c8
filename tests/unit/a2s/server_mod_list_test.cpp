/*
 * Checks the path from a rules reply to a ServerRules: chunks are picked out of the plain rules
 * and joined by index, escape pairs are undone, and the resulting message is decoded field by
 * field. Each step is tested alone first, through joinModListChunks, unescapeModList and
 * decodeModList, and then all together through readServerRules. Messages are either written out in
 * hexadecimal, to pin the layout, or built by the fake server, to vary ids, flags and chunk sizes.
 * Failures are compared by full text, so the field or chunk that an error names is part of what is
 * checked.
 */
#include "community/a2s/server_mod_list.hpp"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fake_a2s_server.hpp"

namespace velmora {
namespace {

using namespace std::string_literals;
using testsupport::FakeMod;
using testsupport::FakeServerRules;

// Bytes written as hexadecimal pairs, blanks between them ignored.
std::string hex(std::string_view pairs) {
    std::string bytes;
    // Takes lower-case digits only: 'A' would give 65 - 97 + 10 = -22. A pair must not be split by
    // a blank, because the second digit is read straight after the first. For "4c" the result is 4
    // * 16 + 12 = 76, the letter L.
    auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    for (std::size_t at = 0; at < pairs.size(); ++at) {
        if (pairs[at] != ' ') {
            bytes.push_back(static_cast<char>(digit(pairs[at]) * 16 + digit(pairs[at + 1])));
            // Steps over the second digit; the loop itself steps over the first.
            ++at;
        }
    }
    return bytes;
}

// Every damage error is the common text, a colon and the reason, so a test spells out only the
// reason.
std::string damagedBecause(const std::string& why) {
    return std::string(damagedModListText) + ": " + why;
}

// The field name is the Russian one the decoder puts into its error; it has to match letter for
// letter.
std::string cutIn(const std::string& field) {
    return damagedBecause("сообщение обрывается в поле «" + field + "»");
}

// Turns the mods into plain pairs of id and name, in their order, so that one comparison covers
// count, order and content.
std::vector<std::pair<std::string, std::string>> modsOf(const ServerRules& rules) {
    std::vector<std::pair<std::string, std::string>> mods;
    for (const ModInfo& mod : rules.Mods) {
        mods.emplace_back(mod.ID, mod.Name);
    }
    return mods;
}

using Mods = std::vector<std::pair<std::string, std::string>>;
using Names = std::vector<std::string>;

// Numbers are little-endian: 04b0ef5c reads as 0x5CEFB004, which is 1559212036. Flags 0200 are the
// value 2, one set bit, so a single four-byte hash follows them. Each mod is a hash, an id length,
// the id, a name length and the name. An id of length 0 gives an empty ID, not "0".
TEST(ModListMessage, VersionTwoWithIdsOfFourAndEightBytesAModOffTheWorkshopAndADescription) {
    const std::string message =
        hex("02 00 02 00 11223344"                          // version, flags, Frostline
            "03"                                            // three mods
            "aaaaaaaa 04 04b0ef5c 02 4346"                  // CF, 1559212036
            "bbbbbbbb 08 0500000000010000 06 426967204944"  // 2^40 + 5
            "cccccccc 00 07 50726976617465"                 // id 0: not on the Workshop
            "01 04 6461797a"                                // one signature
            "0b 48656c6c6f207468657265");                   // the description
    Result<ServerRules> rules = decodeModList(message);
    ASSERT_TRUE(rules.ok()) << rules.error();
    EXPECT_EQ(modsOf(*rules),
              (Mods{{"1559212036", "CF"}, {"1099511627781", "Big ID"}, {"", "Private"}}));
    EXPECT_EQ(rules->DLC, Names{"Frostline"});
    EXPECT_EQ(rules->Description, "Hello there");

    Result<ServerRules> trailing = decodeModList(message + "\x05\x06"s);
    ASSERT_TRUE(trailing.ok()) << "bytes after the last field are ignored: " << trailing.error();
    EXPECT_EQ(trailing->Mods.size(), 3u);
}

// The low four bits of the length byte give the id length and bit 4 marks a DLC: 14 is a DLC with
// four id bytes, and d4921100 is 1151700. Livonia comes both from the flag and from an entry but
// is listed once. An unknown DLC takes the name it was sent with, or its number when the name is
// empty, so e7 becomes "DLC 231".
TEST(ModListMessage, VersionOneDlcEntriesAreDlcNotMods) {
    const std::string message =
        hex("01 00 01 00 11223344"  // version 1, Livonia flag
            "04"
            "aaaaaaaa 14 d4921100 07 4c69766f6e6961"  // DLC entry: Livonia's app id
            "bbbbbbbb 12 9210 08 4261646c616e6473"    // DLC entry: unknown, named
            "cccccccc 11 e7 00"                       // DLC entry: unknown, unnamed
            "dddddddd 04 9027395d 16 436f6d6d756e6974792d4f6e6c696e652d546f6f6c73"
            "00");  // no signatures, no description
    Result<ServerRules> rules = decodeModList(message);
    ASSERT_TRUE(rules.ok()) << rules.error();
    EXPECT_EQ(modsOf(*rules), (Mods{{"1564026768", "Community-Online-Tools"}}));
    EXPECT_EQ(rules->DLC, (Names{"Livonia", "Badlands", "DLC 231"}));
    EXPECT_EQ(rules->Description, "");

    // In version 2 bit 4 means nothing: the entry is a mod.
    Result<ServerRules> two = decodeModList(hex("02 00 0000 01 aaaaaaaa 14 d4921100 01 4c 00 00"));
    ASSERT_TRUE(two.ok()) << two.error();
    EXPECT_EQ(modsOf(*two), (Mods{{"1151700", "L"}}));
    EXPECT_TRUE(two->DLC.empty());
}

TEST(ModListMessage, WorkshopIdsOfOneToEightBytes) {
    // Each value fits its byte count. The seven-byte one has a zero on top, which must not change
    // the number, and the last is the largest 64-bit value, which a signed type would turn into
    // -1.
    const std::pair<std::uint8_t, std::uint64_t> ids[] = {
        {1, 0x7F},         {2, 0x1234},         {3, 0xABCDEF},       {4, 0xFFFFFFFF},
        {5, 0x0100000001}, {6, 0xFFFFFFFFFFFF}, {7, 0x00ABCDEF0123}, {8, 0xFFFFFFFFFFFFFFFF},
    };
    FakeServerRules fake;
    for (const auto& [bytes, id] : ids) {
        fake.mods.push_back({.id = id, .name = std::to_string(bytes) + " bytes", .idBytes = bytes});
    }
    Result<ServerRules> rules = decodeModList(testsupport::fakeModListMessage(fake));
    ASSERT_TRUE(rules.ok()) << rules.error();
    ASSERT_EQ(rules->Mods.size(), std::size(ids));
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        EXPECT_EQ(rules->Mods[i].ID, std::to_string(ids[i].second)) << int(ids[i].first);
    }
}

// Mods with an id are matched by id alone, so "CF again" is dropped although its name and its id
// length differ. Mods with id 0 have only their name to tell them apart: the second "Pack" goes,
// "Other pack" stays.
TEST(ModListMessage, DuplicatesKeepTheFirstAndDlcFlagsAreNamed) {
    FakeServerRules fake;
    fake.version = 1;
    // Bits 0, 1, 2 and 15. The first two have names; the others are shown as their own value in
    // hexadecimal, 0x4 and 0x8000.
    fake.dlcFlags = 0x8007;
    fake.mods = {
        {.id = 1559212036, .name = "CF"}, {.id = 1151700, .name = "Livonia", .dlcEntry = true},
        {.id = 0, .name = "Pack"},        {.id = 1559212036, .name = "CF again", .idBytes = 8},
        {.id = 0, .name = "Pack"},        {.id = 0, .name = "Other pack"},
        {.id = 7, .name = "Seven"},
    };
    Result<ServerRules> rules = decodeModList(testsupport::fakeModListMessage(fake));
    ASSERT_TRUE(rules.ok()) << rules.error();
    EXPECT_EQ(modsOf(*rules),
              (Mods{{"1559212036", "CF"}, {"", "Pack"}, {"", "Other pack"}, {"7", "Seven"}}));
    EXPECT_EQ(rules->DLC, (Names{"Livonia", "Frostline", "DLC 0x4", "DLC 0x8000"}));
}

// Each field of a version 2 message with one DLC flag, one mod and one signature, in order.
const std::pair<const char*, const char*> fields[] = {
    {"версия", "02"},         {"флаги", "00"},           {"флаги DLC", "0200"},
    {"хеш DLC", "11223344"},  {"число модов", "01"},     {"хеш мода", "aaaaaaaa"},
    {"длина id мода", "04"},  {"id мода", "04b0ef5c"},   {"имя мода", "024346"},
    {"число подписей", "01"}, {"подпись", "046461797a"}, {"описание", "0b48656c6c6f207468657265"},
};

TEST(ModListMessage, CutAnywhereFailsNamingTheFieldItEndsIn) {
    std::string message;
    // Offset at which each field begins, in rising order.
    std::vector<std::pair<std::size_t, std::string>> starts;
    for (const auto& [field, bytes] : fields) {
        starts.emplace_back(message.size(), field);
        message += hex(bytes);
    }
    ASSERT_TRUE(decodeModList(message).ok());
    // Tries every proper prefix of the 39-byte message.
    for (std::size_t size = 0; size < message.size(); ++size) {
        std::string field;
        for (const auto& [start, name] : starts) {
            // Keeps the last field that starts at or before the cut. With 4 bytes left, offsets 0
            // to 3 are present, so the field starting at 4, the DLC hash, is the one to be named;
            // a cut at 19 falls inside the mod's name.
            if (start <= size) {
                field = name;
            }
        }
        Result<ServerRules> cut = decodeModList(std::string_view(message).substr(0, size));
        ASSERT_FALSE(cut.ok()) << size;
        EXPECT_EQ(cut.error(), cutIn(field)) << size;
        EXPECT_EQ(cut.failure().kind, ErrorKind::protocol);
    }
}

// Each case swaps one field for bytes that promise more than there is. With two mods announced,
// the second takes 01 04 64 61 as its hash and 79 as its length byte, whose low four bits are 9,
// over the limit of 8.
TEST(ModListMessage, LyingLengthsFailWithoutReadingPastTheEnd) {
    struct Lie {
        const char* field;
        const char* bytes;
        std::string error;
    };
    // With an id length of 8, the id runs through the signature count. The signature then passes
    // for the name, the 0b after it for a count of 11 signatures, and 48 for a length of 72 with
    // ten bytes left. Flags ffff ask for 16 hashes, 64 bytes, where 35 remain.
    const Lie lies[] = {
        {"имя мода", "ff4346", cutIn("имя мода")},
        {"подпись", "206461797a", cutIn("подпись")},
        {"описание", "ff48656c6c6f", cutIn("описание")},
        {"число подписей", "ff", cutIn("подпись")},
        // A second mod that is not there: its hash and length byte are taken from what follows.
        {"число модов", "02", damagedBecause("id мода длиннее 8 байт")},
        {"число модов", "ff", damagedBecause("id мода длиннее 8 байт")},
        {"длина id мода", "09", damagedBecause("id мода длиннее 8 байт")},
        {"длина id мода", "0f", damagedBecause("id мода длиннее 8 байт")},
        // Eight bytes of id swallow the name and the signature count; the rest runs out.
        {"длина id мода", "08", cutIn("подпись")},
        {"флаги DLC", "ffff", cutIn("хеш DLC")},
    };
    for (const Lie& lie : lies) {
        std::string message;
        for (const auto& [field, bytes] : fields) {
            // Compares text through string_view; two const char pointers would be compared by
            // address.
            message += hex(std::string_view(field) == lie.field ? lie.bytes : bytes);
        }
        Result<ServerRules> read = decodeModList(message);
        ASSERT_FALSE(read.ok()) << lie.field << " " << lie.bytes;
        EXPECT_EQ(read.error(), lie.error) << lie.field << " " << lie.bytes;
    }
}

TEST(ModListMessage, OnlyVersionsOneAndTwoAreRead) {
    for (const char* version : {"00", "03", "ff"}) {
        // The rest is a complete empty version 2 message, so the version byte alone causes the
        // refusal. The error gives it in decimal: ff becomes 255.
        Result<ServerRules> read = decodeModList(hex(std::string(version) + "00 0000 00 00 00"));
        ASSERT_FALSE(read.ok()) << version;
        EXPECT_EQ(read.error(), std::string(unknownModListVersionText) +
                                    std::to_string(std::stoi(version, nullptr, 16)));
    }
}

TEST(ModListEscapes, AreUndoneInOnePassFromTheLeft) {
    // A pair is 01 followed by 01, 02 or 03, standing for 01, 00 and ff. Bytes other than 01 pass
    // through unchanged, including a bare 00 or ff.
    const std::pair<const char*, const char*> undone[] = {
        {"01 01", "01"},
        {"01 02", "00"},
        {"01 03", "ff"},
        {"41 01 01 42 01 02 43 01 03", "41 01 42 00 43 ff"},
        // Replacing one pair after another would read these as 01 02 -> 00 and 01 03 -> ff.
        {"01 01 02", "01 02"},
        {"01 01 03", "01 03"},
        {"01 01 01 02", "01 00"},
        {"02 03 ff 00", "02 03 ff 00"},
        {"", ""},
    };
    for (const auto& [escaped, plain] : undone) {
        Result<std::string> read = unescapeModList(hex(escaped));
        ASSERT_TRUE(read.ok()) << escaped;
        EXPECT_EQ(*read, hex(plain)) << escaped;
    }
    // Either 01 is the last byte or its follower is not one of the three. In 01 01 01 the first
    // two form a pair and the third is left alone.
    for (const char* broken : {"01", "41 01", "01 00", "01 04", "01 ff", "01 01 01"}) {
        Result<std::string> read = unescapeModList(hex(broken));
        ASSERT_FALSE(read.ok()) << broken;
        EXPECT_EQ(read.error(), damagedBecause("неверная экранирующая пара")) << broken;
    }
}

std::vector<A2SRule> rulesOf(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::vector<A2SRule> rules;
    // Bound by reference: rules are views, so they must point into the caller's strings and not
    // into copies that end with each turn. The pairs have to outlive the returned rules.
    for (const auto& [key, value] : pairs) {
        rules.push_back({key, value});
    }
    return rules;
}

// A chunk's key is two bytes, its index from 1 and the count of chunks. "ba" has that length too,
// but reads as index 98 of 97, so it stays a plain rule and does not spoil the join.
TEST(ModListChunks, AreJoinedInIndexOrderAmongThePlainRules) {
    const std::vector<std::pair<std::string, std::string>> pairs{
        {"\x03\x03"s, "ef"},
        {"island", "enoch"},
        {"\x01\x03"s, "ab"},
        {"\x02\x03"s, "cd"},
        {"timeLeft", "15"},
        {"ba", "not a chunk: index past the count"},
        {"\x00\x01"s, "not a chunk: index 0"}};
    Result<std::string> joined = joinModListChunks(rulesOf(pairs));
    ASSERT_TRUE(joined.ok()) << joined.error();
    EXPECT_EQ(*joined, "abcdef");

    struct Broken {
        const char* what;
        std::vector<std::pair<std::string, std::string>> pairs;
        std::string error;
    };
    // A gap names the first missing index, while a repeated index or differing counts are reported
    // as chunks that do not fit together. Having no chunk at all is a separate error, not damage.
    const Broken broken[] = {
        {"a chunk missing",
         {{"\x01\x03"s, "a"}, {"\x03\x03"s, "c"}},
         damagedBecause("нет части 2 из 3")},
        {"the last chunk missing", {{"\x01\x02"s, "a"}}, damagedBecause("нет части 2 из 2")},
        {"an index twice",
         {{"\x01\x02"s, "a"}, {"\x01\x02"s, "b"}, {"\x02\x02"s, "c"}},
         damagedBecause("части не сходятся")},
        {"counts that disagree",
         {{"\x01\x02"s, "a"}, {"\x02\x03"s, "b"}},
         damagedBecause("части не сходятся")},
        {"no chunk at all", {{"island", "enoch"}}, std::string(noModListText)},
        {"no rules", {}, std::string(noModListText)},
    };
    for (const Broken& b : broken) {
        Result<std::string> read = joinModListChunks(rulesOf(b.pairs));
        ASSERT_FALSE(read.ok()) << b.what;
        EXPECT_EQ(read.error(), b.error) << b.what;
    }
}

TEST(ServerRulesReply, EscapePairsCrossingChunkBoundariesAndEveryChunkSize) {
    // An empty version 2 message escapes to pairs only; in chunks of two every pair is split.
    const std::string reply = "\xFF\xFF\xFF\xFF\x45\x07\x00"s + "\x01\x07\x00\x02\x01\x00"s +
                              "\x02\x07\x00\x02\x01\x00"s + "\x03\x07\x00\x02\x01\x00"s +
                              "\x04\x07\x00\x02\x01\x00"s + "\x05\x07\x00\x02\x01\x00"s +
                              "\x06\x07\x00\x02\x01\x00"s + "\x07\x07\x00\x02\x00"s;
    Result<ServerRules> empty = readServerRules(reply);
    ASSERT_TRUE(empty.ok()) << empty.error();
    EXPECT_TRUE(empty->Mods.empty());

    FakeServerRules fake;
    // The values below hold 00, 01 and FF bytes in the hash, id and name, so escapes fall in
    // different kinds of field. The text 01 02 in a name must come back as those two bytes, not as
    // a zero.
    fake.dlcFlags = 0x3;
    fake.description = "Ночь \x01\x02 длинная";
    fake.mods = {{.id = 0x0102FF00, .name = "a\x01\x02\xFF", .hash = 0x01FF0001},
                 {.id = 1559212036, .name = "CF"},
                 {.id = 0x01010101, .name = "\x01\x01\x03"}};
    // A chunk size of 1 splits every escape pair; larger sizes move the boundaries across the
    // fields.
    for (std::size_t chunk = 1; chunk <= 130; ++chunk) {
        fake.chunkSize = chunk;
        Result<ServerRules> rules = readServerRules(testsupport::fakeRulesReply(fake));
        ASSERT_TRUE(rules.ok()) << chunk << ": " << rules.error();
        EXPECT_EQ(modsOf(*rules), (Mods{{std::to_string(0x0102FF00), "a\x01\x02\xFF"},
                                        {"1559212036", "CF"},
                                        {std::to_string(0x01010101), "\x01\x01\x03"}}))
            << chunk;
        EXPECT_EQ(rules->DLC, (Names{"Livonia", "Frostline"})) << chunk;
        EXPECT_EQ(rules->Description, fake.description) << chunk;
    }
}

}  // namespace
}  // namespace velmora
