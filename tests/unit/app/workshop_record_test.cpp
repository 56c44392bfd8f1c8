/*
 * Runs the launcher's record of workshop items through its file on disk. One test writes raw texts
 * and loads them, the other notes and forgets items and loads the result, and a helper turns each
 * loaded list into a short string to compare.
 */
#include "app/workshop_record.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "temporary_app_data.hpp"

namespace velmora {
namespace {

// Order counts too: a subscribed 42 followed by 7 gives "42* 7".
std::string ids(const std::vector<KeptWorkshopItem>& items) {
    std::string text;
    for (const KeptWorkshopItem& item : items) {
        text += (text.empty() ? "" : " ") + item.ID + (item.SubscribedByLauncher ? "*" : "");
    }
    return text;
}

TEST(WorkshopRecord, ReadsWhatItCanAndNeverAnItemWithoutAWorkshopNumber) {
    // Of two entries with id 1 the first is kept, so the later true flag adds no star.
    const std::pair<const char*, const char*> cases[] = {
        {R"([{"id":"1","name":"A","lastLaunched":5,"subscribedByLauncher":true,"newer":[1]}])",
         "1*"},
        {R"([{"id":"1"},{"id":"1","subscribedByLauncher":true},{"id":"../x"},{"id":""},{}])", "1"},
        {R"([{"id":"2","lastLaunched":"soon"},{"id":"3"}])", "2 3"},
        {R"({"id":"1"})", ""},
        {R"([{"id":"1")", ""},
        {"", ""},
    };
    testsupport::TemporaryAppData appData;
    for (const auto& [file, expected] : cases) {
        std::filesystem::create_directories(workshopRecordPath().parent_path());
        // The temporary stream closes at the end of the statement, so the text is written out
        // before the load.
        std::ofstream(workshopRecordPath(), std::ios::binary | std::ios::trunc) << file;
        EXPECT_EQ(ids(loadWorkshopRecord()), expected) << file;
    }
}

TEST(WorkshopRecord, NotesLaunchesAndSubscriptionsAndForgets) {
    testsupport::TemporaryAppData appData;
    EXPECT_EQ(ids(loadWorkshopRecord()), "");
    // 0042 is kept as 42, which lets the next call update the same item.
    ASSERT_TRUE(
        noteWorkshopItems({{"0042", "Old"}, {"abc", "Not a number"}}, std::nullopt, true).ok());
    ASSERT_TRUE(noteWorkshopItems({{"42", "New"}, {"7", ""}}, 1700000000, false).ok());
    std::vector<KeptWorkshopItem> items = loadWorkshopRecord();
    EXPECT_EQ(ids(items), "42* 7") << "a subscription stays the launcher's";
    EXPECT_EQ(items[0].Name, "New");
    EXPECT_EQ(items[0].LastLaunched, 1700000000);
    // Without a launch time the earlier one stays.
    ASSERT_TRUE(noteWorkshopItems({{"7", ""}}, std::nullopt, false).ok());
    EXPECT_EQ(loadWorkshopRecord()[1].LastLaunched, 1700000000);

    ASSERT_TRUE(forgetWorkshopItems({"42", "99"}).ok());
    EXPECT_EQ(ids(loadWorkshopRecord()), "7");
}

}  // namespace
}  // namespace velmora
