#include "core/utf8.hpp"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(Utf8, CodePointAtDecodesWellFormedSequencesOnly) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view text;
        char32_t value;
        std::size_t length;
    };
    const Case cases[] = {
        {"A", U'A', 1},
        {"\xD0\xAF", U'Я', 2},
        {"\xE2\x80\xA8", U'\u2028', 3},
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
        {"\x00"sv, 0, 1},
        {"\x80", 0xFFFD, 0},              // stray continuation byte
        {"\xC0\xAF", 0xFFFD, 0},          // overlong "/"
        {"\xED\xA0\x80", 0xFFFD, 0},      // UTF-16 surrogate
        {"\xF4\x90\x80\x80", 0xFFFD, 0},  // beyond U+10FFFF
        {"\xE2\x80", 0xFFFD, 0},          // cut short
    };
    for (const Case& c : cases) {
        const CodePoint decoded = codePointAt(c.text, 0);
        EXPECT_EQ(decoded.value, c.value) << testing::PrintToString(std::string(c.text));
        EXPECT_EQ(decoded.length, c.length) << testing::PrintToString(std::string(c.text));
    }
}

TEST(Utf8, WhiteSpaceIsUnicodesNotOnlyAscii) {
    for (char32_t c : {U' ', U'\t', U'\n', U'\u00A0', U'\u2003', U'\u2028', U'\u3000'}) {
        EXPECT_TRUE(isUnicodeWhiteSpace(c)) << std::uint32_t(c);
    }
    for (char32_t c : {U'a', U'_', U'\u200B', U'\uFEFF', U'\u00AD'}) {
        EXPECT_FALSE(isUnicodeWhiteSpace(c)) << std::uint32_t(c);
    }
}

}  // namespace
}  // namespace velmora
