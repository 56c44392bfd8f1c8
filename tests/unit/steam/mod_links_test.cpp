#include "steam/mod_links.hpp"

#include <gtest/gtest.h>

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

TEST(ModLinkNames, AreUniqueWithoutRegardToCase) {
    using Names = std::vector<std::string>;
    const std::vector<ModInfo> mods = {
        {"1559212036", "CF"},         {"1620000000", "cf"},  // differs in case only: its id instead
        {"1630000000", "C F"},         // the same name once sanitised: its id instead
        {"1640000000", "1650000000"},  // takes the name that is the next mod's fallback
        {"1650000000", "CF"},          // both names taken: none, so no link
    };
    EXPECT_EQ(modLinkNames(mods, ModLinkNames::readable),
              (Names{"@CF", "@1620000000", "@1630000000", "@1650000000", ""}));

    // Compact names are the id in base 36, lower case.
    EXPECT_EQ(modLinkNames({{"1559212036", "CF"}, {"0", "Zero"}, {"18446744073709551615", "Max"}},
                           ModLinkNames::compact),
              (Names{"@psbbpg", "@0", "@3w5e11264sgsf"}));
}

// What the launch does about each thing that may stand at a mod's link name; the files
// themselves are tried in the integration tests.
TEST(LinkActionFor, UsesOnlyALinkToThisModAndReplacesNothingButLinks) {
    using platform::LinkSlot;
    const std::pair<LinkSlot, LinkAction> cases[] = {
        {LinkSlot::nothing, LinkAction::make},          {LinkSlot::linkToTarget, LinkAction::reuse},
        {LinkSlot::linkElsewhere, LinkAction::replace}, {LinkSlot::folder, LinkAction::leaveAlone},
        {LinkSlot::other, LinkAction::leaveAlone},
    };
    for (const auto& [slot, action] : cases) {
        EXPECT_EQ(linkActionFor(slot), action) << static_cast<int>(slot);
    }
}

}  // namespace
}  // namespace velmora
