/*
 * Tests how mods, a server address, a player name and free-text parameters become the game's
 * argument list, and how the length of such a list is counted.
 */
#include "steam/game_arguments.hpp"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using Words = std::vector<std::string>;

// Quotes do not group: they stay in the words as plain characters, and a space between them still
// splits. A lone \xA0 byte is not a no-break space, which in UTF-8 is the pair C2 A0.
TEST(SplitParams, SplitsAtAnyUnicodeWhiteSpaceAndKeepsQuotes) {
    const std::pair<std::string_view, Words> cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"   -window    -nosplash   ", {"-window", "-nosplash"}},
        {"-profiles=\"C:\\My Profiles\"", {"-profiles=\"C:\\My", "Profiles\""}},
        {"a\nb\rc\fd\ve", {"a", "b", "c", "d", "e"}},
        {"a\u00A0b\u3000c\u2028d\u0085e\u2009f", {"a", "b", "c", "d", "e", "f"}},
        {"a\u200Bb", {"a\u200Bb"}},         // a zero-width space is not white space
        {"\xFF\xA0 x", {"\xFF\xA0", "x"}},  // bytes that are not UTF-8 stay in their word
        {"-name=Иван  -мод", {"-name=Иван", "-мод"}},
    };
    for (const auto& [params, expected] : cases) {
        EXPECT_EQ(splitParams(params), expected) << params;
    }
}

TEST(GameArguments, FollowTheGamesOrder) {
    // The user's own parameters come last. A name with a space stays one argument without quotes,
    // an empty mod list leaves out -mod altogether, and a port of -1 is passed on as it is.
    EXPECT_EQ(
        gameArguments("@CF;@Trader", "dayz.example", 2302, "Survivor", "  -window  -nosplash "),
        (Words{"-mod=@CF;@Trader", "-connect=dayz.example", "-port=2302", "-nolauncher",
               "-world=empty", "-name=Survivor", "-window", "-nosplash"}));
    EXPECT_EQ(gameArguments("", "127.0.0.1", -1, "Иван Петров", ""),
              (Words{"-connect=127.0.0.1", "-port=-1", "-nolauncher", "-world=empty",
                     "-name=Иван Петров"}));
    // 10 + 6 + 11 characters and one separator between neighbours make 29; an empty list has no
    // separators and gives 0.
    EXPECT_EQ(commandLineBytes(Words{"-applaunch", "221100", "-nolauncher"}), 29u);
    EXPECT_EQ(commandLineBytes(Words{}), 0u);
}

}  // namespace
}  // namespace velmora
