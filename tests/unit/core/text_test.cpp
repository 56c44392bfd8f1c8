#include "core/text.hpp"

#include <gtest/gtest.h>

namespace velmora {
namespace {

std::span<const unsigned char> bytesOf(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

TEST(Text, Base64MatchesTheStandardVectors) {
    // RFC 4648, section 10, plus a byte above 0x7F so sign extension would show.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFF\xFE\x89PNG", "//6JUE5H"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(base64Encode(bytesOf(input)), expected) << input;
        const auto decoded = base64Decode(expected);
        ASSERT_TRUE(decoded.has_value()) << expected;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), input);
    }
    for (const char* invalid : {"Zg", "Zg=", "Zg===", "=Zg=", "Zm=v", "Zh==", "Zm9=", "Zm9v\n",
                                " Zm9v", "Zm9-", "Zm_v"}) {
        EXPECT_FALSE(base64Decode(invalid).has_value()) << invalid;
    }
}

TEST(Text, HexAndCaseRulesAreAsciiOnly) {
    using namespace std::string_view_literals;
    EXPECT_EQ(hexLower(bytesOf("\x00\x0F\xA0\xFF"sv)), "000fa0ff");
    EXPECT_EQ(hexLower("\x00\x0F\xA0\xFF"sv), "000fa0ff");
    EXPECT_TRUE(equalsIgnoringAsciiCase("DayZ_x64.EXE", "dayz_X64.exe"));
    EXPECT_FALSE(equalsIgnoringAsciiCase("DayZ_x64.exe", "DayZ_x64.ex"));
    // Non-ASCII bytes are compared as they are, never folded.
    EXPECT_FALSE(equalsIgnoringAsciiCase("\xC3\x89", "\xC3\xA9"));
    EXPECT_EQ(asciiLower("ÉtÉ ABC"), "ÉtÉ abc");
    EXPECT_EQ(asciiUpper('f'), 'F');
    EXPECT_EQ(asciiUpper('\xE9'), '\xE9');
    EXPECT_TRUE(isAsciiHexDigit('F') && !isAsciiHexDigit('g') && !isAsciiDigit('a'));
}

}  // namespace
}  // namespace velmora
