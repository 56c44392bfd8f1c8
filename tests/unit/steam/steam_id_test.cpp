/*
 * Checks the range and format that isIndividualSteamId64() accepts.
 */
#include <gtest/gtest.h>

#include "steam/steam_user.hpp"

namespace velmora {
namespace {

TEST(IndividualSteamId64, IsSeventeenDigitsOfTheIndividualRange) {
    // The first id is 76561197960265728 plus 1 and the last is the same base plus 4294967295, the
    // largest 32-bit number, so both ends belong to the range.
    for (std::string_view id : {"76561197960265729", "76561198000000001", "76561202255233023"}) {
        EXPECT_TRUE(isIndividualSteamId64(id)) << id;
    }
    for (std::string_view id :
         {"76561197960265728",   // account number 0
          "76561202255233024",   // beyond 32 bits
          "765611980000000021",  // one digit too many
          "7656119800000000", "7656119800000000x", "", "86561198000000001", "76561198000000001 "}) {
        EXPECT_FALSE(isIndividualSteamId64(id)) << id;
    }
}

}  // namespace
}  // namespace velmora
