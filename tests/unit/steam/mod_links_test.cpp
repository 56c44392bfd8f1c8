#include "steam/mod_links.hpp"

#include <gtest/gtest.h>

#include "core/text.hpp"

namespace velmora {
namespace {

TEST(SanitizeModName, KeepsAsciiLettersDigitsDashAndUnderscore) {
    const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
        {"Community Framework", "1559212036", "CommunityFramework"},
        {"@CF", "1", "CF"},
        {"Base-Building_Plus v2.1", "1", "Base-Building_Plusv21"},
        {"Моды сервера", "1710977250", "1710977250"},  // nothing left: the id
        {"", "42", "42"},
        {"Caf\xC3\xA9\xFF!", "1", "Caf"},
    };
    for (const auto& [name, id, expected] : cases) {
        EXPECT_EQ(sanitizeModName(name, id), expected) << name;
    }
}

TEST(CheckModId, AcceptsPlainFolderNamesOnly) {
    for (std::string_view id : {"1559212036", "00042", "my_mod", "Мод сервера", "a.b", ".hidden"}) {
        EXPECT_TRUE(checkModId({std::string(id), "Mod"}).ok()) << id;
    }
    using namespace std::string_literals;
    for (const std::string& id :
         {""s, "."s, ".."s, "...."s, "../1"s, "a/b"s, "a\\b"s, "C:"s, "C:x"s, "a<b"s, "a>b"s,
          "a\"b"s, "a|b"s, "a?b"s, "a*b"s, "1;@evil"s, "a\tb"s, "a\0b"s, "\xFF"s}) {
        Status refused = checkModId({id, "Mod"});
        ASSERT_FALSE(refused.ok()) << id;
        EXPECT_EQ(refused.failure().kind, ErrorKind::invalidInput);
    }
    EXPECT_EQ(checkModId({"..\\..\\x", "Trader"}).error(),
              "Мод «Trader» нельзя подключить: его идентификатор «..\\..\\x» не может быть "
              "именем папки");
    // Without a name the id names the mod; control characters never reach the message.
    EXPECT_EQ(checkModId({"a/\x1B[2J", ""}).error(),
              "Мод «a/?[2J» нельзя подключить: его идентификатор «a/?[2J» не может быть "
              "именем папки");
    EXPECT_EQ(checkModIds({{"1", "A"}, {"2/3", "B"}, {"4|", "C"}}).error(),
              checkModId({"2/3", "B"}).error());
}

TEST(ModLinkNames, AreUniqueWithoutRegardToCase) {
    using Names = std::vector<std::string>;
    const std::vector<ModInfo> mods = {
        {"1559212036", "CF"},         {"1620000000", "cf"},  // differs in case only: its id instead
        {"1630000000", "C F"},         // the same name once sanitised: its id instead
        {"1559212036", "CF"},          // the same mod again keeps its name
        {"1640000000", "1650000000"},  // takes the name that is the next mod's fallback
        {"1650000000", "CF"},          // both names taken: none, so no link
    };
    EXPECT_EQ(modLinkNames(mods, ModLinkNames::readable),
              (Names{"@CF", "@1620000000", "@1630000000", "@CF", "@1650000000", ""}));

    // Compact names are the id in base 36, lower case.
    EXPECT_EQ(modLinkNames({{"1559212036", "CF"}, {"0", "Zero"}, {"18446744073709551615", "Max"}},
                           ModLinkNames::compact),
              (Names{"@psbbpg", "@0", "@3w5e11264sgsf"}));
    Names hashed = modLinkNames({{"local_mod", "A"}, {"Local_Mod", "B"}}, ModLinkNames::compact);
    EXPECT_NE(hashed[0], hashed[1]);
    EXPECT_EQ(hashed[0], asciiLower(hashed[0]));
}

}  // namespace
}  // namespace velmora
