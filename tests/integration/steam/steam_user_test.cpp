/*
 * Checks which Steam account is taken as the player's, with files and an active user written by a
 * fake Steam. One group reads the full record from the account file: id, name and picture. The
 * other asks for the id alone, where a signed-in user goes before the file. Input that yields no
 * valid account gives empty text and no error.
 */
#include "steam/steam_user.hpp"

#include <gtest/gtest.h>

#include "fake_steam.hpp"

namespace velmora {
namespace {

using testsupport::FakeAccount;

constexpr const char* ann = "76561198000000001";
constexpr const char* bob = "76561198000000002";

struct AccountCase {
    const char* what;
    std::vector<FakeAccount> accounts;
    SteamUser expected;
};

TEST(GetSteamUser, ChoosesTheMostRecentAccountElseTheFirst) {
    // Individual ids count up from 76561197960265728, which is therefore number 0.
    // 76561202255233024 is that base plus 4294967296, one more than 32 bits can hold.
    const AccountCase cases[] = {
        {"the second is the most recent", {{ann, "Ann", "0"}, {bob, "Bob", "1"}}, {bob, "Bob", ""}},
        {"both are: the first of them", {{ann, "Ann", "1"}, {bob, "Bob", "1"}}, {ann, "Ann", ""}},
        {"only exactly \"1\" marks it", {{ann, "Ann", "01"}, {bob, "Bob", ""}}, {ann, "Ann", ""}},
        {"no PersonaName", {{ann, "", "1"}}, {ann, "", ""}},
        {"13 digits are no account", {{"7656119800000", "Short", "1"}}, {}},
        // A Steam id is 17 digits in the individual-account range.
        {"18 digits are no account",
         {{"765611980000000021", "Long", "1"}, {ann, "Ann", "0"}},
         {ann, "Ann", ""}},
        {"account number 0 is no account", {{"76561197960265728", "Zero", "1"}}, {}},
        {"beyond 32 bits is no account", {{"76561202255233024", "Big", "1"}}, {}},
        {"no account at all", {}, {}},
    };
    for (const AccountCase& c : cases) {
        testsupport::FakeSteam steam;
        steam.writeLoginUsers(c.accounts);
        SteamUser user = getSteamUser();
        EXPECT_EQ(user.SteamID, c.expected.SteamID) << c.what;
        EXPECT_EQ(user.Nick, c.expected.Nick) << c.what;
        EXPECT_EQ(user.Avatar, "") << c.what;
    }
}

TEST(GetSteamUser, CarriesTheAvatarAsAPngDataUrl) {
    testsupport::FakeSteam steam;
    steam.writeLoginUsers({{ann, "Ann", "1"}});
    // The length is given because the data ends in a zero byte, which a plain literal would drop.
    // Nine bytes make twelve base64 characters without padding.
    steam.writeAvatar(ann, std::string("\x89PNG\r\n\x1A\n\0", 9));
    EXPECT_EQ(getSteamUser().Avatar, "data:image/png;base64,iVBORw0KGgoA");

    // An empty file is no picture; the account is still known.
    steam.writeAvatar(ann, "");
    SteamUser user = getSteamUser();
    EXPECT_EQ(user.Avatar, "");
    EXPECT_EQ(user.SteamID, ann);
}

TEST(GetSteamUser, DamagedFilesAndMissingSteamGiveTheEmptyRecord) {
    testsupport::FakeSteam steam;
    std::string unclosed;
    // Each round opens a block and closes none, so the nesting grows to 100000 levels although
    // every id in it is valid.
    for (int i = 0; i < 100000; ++i) {
        unclosed += "\"76561198000000001\" {\"PersonaName\" \"x\"\n";
    }
    for (const std::string& text : {unclosed, std::string("\0\xFF{}\"7656", 9)}) {
        steam.writeSteamFile("config/loginusers.vdf", text);
        EXPECT_EQ(getSteamUser().SteamID, "");
    }
    steam.writeLoginUsers({{ann, "Ann", "1"}});
    // The account file just written is whole, so the empty answers below come from Steam being
    // forgotten.
    steam.forget();
    EXPECT_EQ(getSteamUser().SteamID, "");
    EXPECT_EQ(currentSteamID64(), "");
}

TEST(CurrentSteamID64, IsTheActiveUserPlusTheBaseElseTheAccountFile) {
    testsupport::FakeSteam steam;
    steam.writeLoginUsers({{ann, "Ann", "0"}, {bob, "Bob", "1"}});
    // 76561197960265728 + 22202 = 76561197960287930. Bob is the most recent in the file, so this
    // answer cannot have come from there.
    steam.setActiveUser(22202);
    EXPECT_EQ(currentSteamID64(), "76561197960287930");

    // Nobody signed in: the account file decides.
    steam.setActiveUser(0);
    EXPECT_EQ(currentSteamID64(), bob);
}

}  // namespace
}  // namespace velmora
