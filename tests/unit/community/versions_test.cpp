/*
 * Pins down how version texts become three numbers and how two such texts compare. The first table
 * fixes the lenient parsing, and the second shows the order that follows from comparing numbers,
 * not letters.
 */
#include "community/versions.hpp"

#include <string>

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(ParseVer, ReadsVersionTextsLeniently) {
    struct Case {
        std::string text;
        Version expected;
    };
    const Case cases[] = {
        {"1.4.0", {1, 4, 0}},
        {"1.4.0-beta", {1, 4, 0}},
        {"v1.5", {1, 5, 0}},
        {"V1.5", {1, 5, 0}},
        {"  v1.5\t", {1, 5, 0}},
        {"1.4.0.1", {1, 4, 0}},
        {"1.4.1.2", {1, 4, 0}},
        {"1.5rc2", {1, 0, 0}},
        {"1..5", {1, 0, 5}},
        {"2", {2, 0, 0}},
        {"", {0, 0, 0}},
        {"\xc2\xa0"
         "3.\xe2\x80\x94"
         "7\xe2\x80\x94",
         {3, 7, 0}},
        {"1.99999999999999999999.9223372036854775807",
         {1, 9223372036854775807, 9223372036854775807}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseVer(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(VersionNewer, ComparesMajorMinorPatchInTurn) {
    struct Case {
        std::string candidate;
        std::string reference;
        bool newer;
    };
    // As text "1.10.0" would sort before "1.9.0"; as numbers 10 beats 9. A -beta suffix makes no
    // difference either way.
    const Case cases[] = {
        {"1.10.0", "1.9.0", true},      {"1.9.0", "1.10.0", false},     {"2", "1.4.0", true},
        {"1.4.0-beta", "1.4.0", false}, {"1.4.0", "1.4.0-beta", false}, {"1.4.1", "1.4.0", true},
        {" 1.5.0 ", "1.4.0", true},     {"1.4.0", "1.4.0", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(versionNewer(c.candidate, c.reference), c.newer)
            << c.candidate << " vs " << c.reference;
    }
}

}  // namespace
}  // namespace velmora
