#include "community/a2s/server_keywords.hpp"

#include <string>

#include <gtest/gtest.h>

namespace velmora {
namespace {

struct KeywordCase {
    const char* field;
    bool mayBeCut;
    std::int64_t queue;
    std::string time;
    bool firstPersonOnly;
    bool battlEye;
};

TEST(ServerKeywords, ReadsTheTagsItKnowsAndPassesOverTheRest) {
    const KeywordCase cases[] = {
        {"battleye,no3rd,external,privHive,shard,lqs0,etm4.000000,entm2.000000,mod,18:43", false, 0,
         "18:43", true, true},
        {"external,lqs12,6:05", false, 12, "06:05", false, false},
        {"", false, 0, "", false, false},
        {",,, ,", false, 0, "", false, false},
        {" no3rd , lqs3 ", false, 3, "", true, false},
        {"BattlEye,NO3RD,LQS4", false, 4, "", true, true},
        // Malformed queues and times are passed over, never read in part.
        {"lqs,lqs-1,lqsx,lqs1234567890,lqs 5", false, 0, "", false, false},
        {"24:00,12:60,123:00,1:5,:30,12:3a,12:345,1a:00,-1:00,12::00", false, 0, "", false, false},
        {"0:00", false, 0, "00:00", false, false},
        {"23:59", false, 0, "23:59", false, false},
        // Of two tags that say the same thing, the first counts.
        {"10:00,lqs2,11:00,lqs9", false, 2, "10:00", false, false},
        {"no3rdx,battleye2,third,battl", false, 0, "", false, false},
    };
    for (const KeywordCase& c : cases) {
        const ServerKeywords read = readServerKeywords(c.field, c.mayBeCut);
        EXPECT_EQ(read.queue, c.queue) << c.field;
        EXPECT_EQ(read.timeOfDay, c.time) << c.field;
        EXPECT_EQ(read.firstPersonOnly, c.firstPersonOnly) << c.field;
        EXPECT_EQ(read.battlEye, c.battlEye) << c.field;
    }
}

TEST(ServerKeywords, AQueueInTheLastTagOfAFieldThatMayBeCutIsNotBelieved) {
    // "lqs1" may be what is left of "lqs12"; the same tag with a comma after it is whole.
    EXPECT_EQ(readServerKeywords("no3rd,6:05,lqs1", true).queue, 0);
    EXPECT_EQ(readServerKeywords("no3rd,6:05,lqs1", false).queue, 1);
    EXPECT_EQ(readServerKeywords("lqs1,no3rd", true).queue, 1);
    // The tags that cannot be cut into another valid one still count in that place.
    const ServerKeywords cut = readServerKeywords("lqs2,battleye,no3rd", true);
    EXPECT_EQ(cut.queue, 2);
    EXPECT_TRUE(cut.firstPersonOnly);
    EXPECT_EQ(readServerKeywords("no3rd,18:4", true).timeOfDay, "");
    EXPECT_EQ(readServerKeywords("no3rd,18:40", true).timeOfDay, "18:40");
}

}  // namespace
}  // namespace velmora
