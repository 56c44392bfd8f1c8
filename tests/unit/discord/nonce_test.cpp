#include "discord/nonce.hpp"

#include <set>

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(Nonce, SetsTheVersionNibbleAndGroupsLowercaseHex) {
    struct Case {
        NonceBytes bytes;
        std::string text;
    };
    const Case cases[] = {
        {{}, "00000000-0000-4000-0000-000000000000"},
        // Byte 6 keeps its low four bits; byte 8 keeps all of its bits, no variant is forced.
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
          0xFF},
         "ffffffff-ffff-4fff-ffff-ffffffffffff"},
        {{0, 1, 2, 3, 4, 5, 0xA6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         "00010203-0405-4607-0809-0a0b0c0d0e0f"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nonceText(c.bytes), c.text);
    }
}

bool wellFormed(const std::string& nonce) {
    if (nonce.size() != 36 || nonce[14] != '4') {
        return false;
    }
    for (std::size_t i = 0; i < nonce.size(); ++i) {
        bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        char c = nonce[i];
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

TEST(Nonce, EachIsFreshAndWellFormed) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        Result<std::string> nonce = freshNonce();
        ASSERT_TRUE(nonce) << nonce.error();
        EXPECT_TRUE(wellFormed(*nonce)) << *nonce;
        EXPECT_TRUE(seen.insert(*nonce).second) << "drawn twice: " << *nonce;
    }
}

}  // namespace
}  // namespace velmora
