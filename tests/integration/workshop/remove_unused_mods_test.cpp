/*
 * Exercises the cleanup of Workshop mods that the launcher recorded but no community server needs
 * any more. SetUp puts three items in the record and a fourth on disk only, then wires hooks that
 * supply the server list, the linked game folder and the unsubscribing. The tests call
 * listWorkshopItems or removeUnusedMods with those hooks and judge the result by the fake
 * library's journal, the record left behind and the entries in the game folder. The journal keeps
 * growing within a test, so finding the same lines after a second call shows that the call added
 * nothing.
 */
#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/workshop_items.hpp"
#include "app/workshop_record.hpp"
#include "fake_game.hpp"
#include "launch_fixture.hpp"
#include "platform/directory_link.hpp"
#include "steam/workshop/ensure_mods.hpp"
#include "wine.hpp"

namespace velmora {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

ServerStatus serverNeeding(std::string label, std::vector<ModInfo> mods) {
    ServerStatus server;
    server.Label = std::move(label);
    server.Mods = std::move(mods);
    return server;
}

// The launcher's record against the fake Steam with the fake client library beside the game,
// unsubscribing through the helper program as the launcher does. In the record: 1001, which
// the launcher subscribed to and no server needs; 1002, which the player had subscribed to
// and no server needs; 1003, which a server needs. 1004 is on disk but not the launcher's.
class RemoveUnusedMods : public LaunchTest {
  protected:
    void SetUp() override {
        fake_steam_client::install(fake_steam_client::Variant::full, pathFromUtf8(gameFolder));
        fake_steam_client::writeScript(pathFromUtf8(gameFolder), {});
        for (const char* id : {"1001", "1002", "1003", "1004"}) {
            steam.addWorkshopItem(steam.steamFolder(), id);
        }
        // The last argument says whether the launcher made the subscription itself. It later
        // separates 1001, which gets unsubscribed, from 1002, which is only dropped from the
        // record.
        ASSERT_TRUE(
            noteWorkshopItems({{"1001", "Alpha"}, {"1003", "Charlie"}}, 1700000000, true).ok());
        ASSERT_TRUE(noteWorkshopItems({{"1002", "Bravo"}}, 1700000100, false).ok());
        // The hook reads serversKnown when it is called, so a test can make the community fail
        // after SetUp. Id 7 is needed but not recorded and must change nothing, while 0001003 must
        // count as 1003.
        hooks.servers = [this]() -> Result<std::vector<ServerStatus>> {
            if (!serversKnown) {
                return Failure{"сайт сообщества не ответил", ErrorKind::io};
            }
            return std::vector{serverNeeding("Modded #1", {{"1003", "Charlie"}, {"7", "X"}}),
                               serverNeeding("Modded #2", {{"0001003", "Charlie"}})};
        };
        hooks.game = [this] { return linkedGame(settings); };
        hooks.unsubscribe = [](const std::vector<std::uint64_t>& ids) {
            return unsubscribeItems(ids, launcherProvisioningHooks());
        };
    }

    std::vector<std::string> unsubscribed() const {
        std::vector<std::string> lines;
        for (const std::string& line : fake_steam_client::readJournal(pathFromUtf8(gameFolder))) {
            if (line.starts_with("UnsubscribeItem")) {
                lines.push_back(line);
            }
        }
        return lines;
    }
    std::vector<std::string> recorded() const {
        std::vector<std::string> ids;
        for (const KeptWorkshopItem& item : loadWorkshopRecord()) {
            ids.push_back(item.ID);
        }
        return ids;
    }

    WorkshopCleanupHooks hooks;
    bool serversKnown = true;
};

TEST_F(RemoveUnusedMods, ListsTheLaunchersItemsWithTheirSizeAndTheServersThatNeedThem) {
    std::ofstream(pathFromUtf8(workshopFolder("1001")) / "big.pbo", std::ios::binary)
        << std::string(3000, 'x');
    Result<std::vector<WorkshopItem>> items = listWorkshopItems(hooks);
    ASSERT_TRUE(items.ok()) << items.error();
    // 1004 lies on disk but is not in the record, so three items are listed, in the order they
    // were noted: 1001, 1003, 1002.
    ASSERT_EQ(items->size(), 3u);
    EXPECT_EQ((*items)[0].ID, "1001");
    EXPECT_EQ((*items)[0].Name, "Alpha");
    EXPECT_EQ((*items)[0].LastLaunched, 1700000000);
    // A lower bound, since the folder may hold more than the 3000 bytes written above.
    EXPECT_GE((*items)[0].SizeBytes, 3000);
    EXPECT_THAT(*(*items)[0].UsedBy, IsEmpty());
    EXPECT_THAT(*(*items)[1].UsedBy, ElementsAre("Modded #1", "Modded #2"));
    EXPECT_EQ((*items)[2].ID, "1002");
}

TEST_F(RemoveUnusedMods, UnsubscribesOnlyWhatTheLauncherSubscribedToAndNoServerNeeds) {
    Result<std::int64_t> removed = removeUnusedMods(hooks);
    ASSERT_TRUE(removed.ok()) << removed.error();
    // The count covers both items dropped from the record, 1001 and 1002, though only 1001 is
    // unsubscribed: the player's own subscription to 1002 is left alone.
    EXPECT_EQ(*removed, 2);
    EXPECT_THAT(unsubscribed(), ElementsAre("UnsubscribeItem 1001"));
    EXPECT_THAT(recorded(), ElementsAre("1003"));
    // Steam removes what it no longer holds a subscription to; the launcher deletes no files.
    for (const char* id : {"1001", "1002", "1003", "1004"}) {
        EXPECT_TRUE(std::filesystem::is_directory(pathFromUtf8(workshopFolder(id)))) << id;
    }

    // Nothing is left to remove: the library is not even loaded.
    ASSERT_TRUE(removeUnusedMods(hooks).ok());
    EXPECT_THAT(unsubscribed(), ElementsAre("UnsubscribeItem 1001"));
}

// Without the server list a needed mod cannot be told from an unused one, so listing and removal
// both fail and the record stays as it was, order included.
TEST_F(RemoveUnusedMods, WithoutTheCommunitysServerListNothingIsTouched) {
    serversKnown = false;
    Result<std::int64_t> removed = removeUnusedMods(hooks);
    ASSERT_FALSE(removed.ok());
    EXPECT_EQ(removed.error(),
              "Список серверов сообщества не получен (сайт сообщества не ответил), поэтому не "
              "понять, какие моды больше не нужны. Попробуйте позже");
    EXPECT_FALSE(listWorkshopItems(hooks).ok());
    EXPECT_THAT(unsubscribed(), IsEmpty());
    EXPECT_THAT(recorded(), ElementsAre("1001", "1003", "1002"));
}

TEST_F(RemoveUnusedMods, RemovesOnlyTheLinksThatLeadToTheRemovedItems) {
    if (testsupport::runsUnderWine()) {
        GTEST_SKIP() << "Wine makes no junctions or symbolic links; the rule is the same code";
    }
    const std::filesystem::path game = pathFromUtf8(gameFolder);
    auto link = [&](const char* name, const std::filesystem::path& target) {
        ASSERT_TRUE(platform::makeDirectoryLink(game / name, target).ok()) << name;
    };
    // A link goes when its name starts with @ and it leads to a removed item. @B goes although
    // 1002 is recorded as Bravo, so the target decides and not the mod's name. Alpha stays for
    // want of the @, and @1001 stays because it is a real folder.
    link("@Alpha", pathFromUtf8(workshopFolder("1001")));
    link("@B", pathFromUtf8(workshopFolder("1002")));
    link("@Charlie", pathFromUtf8(workshopFolder("1003")));
    link("@Theirs", pathFromUtf8(workshopFolder("1004")));
    link("@Elsewhere", steam.root());
    link("Alpha", pathFromUtf8(workshopFolder("1001")));
    std::filesystem::create_directories(game / "@1001");

    Result<std::int64_t> removed = removeUnusedMods(hooks);
    ASSERT_TRUE(removed.ok()) << removed.error();
    EXPECT_EQ(*removed, 2);

    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(game)) {
        if (entry.is_symlink() || entry.is_directory()) {
            left.push_back(pathToUtf8(entry.path().filename()));
        }
    }
    // Directory iteration has no fixed order. After sorting, Alpha comes last because @ precedes
    // the letters in ASCII.
    std::sort(left.begin(), left.end());
    EXPECT_THAT(left, ElementsAre("@1001", "@Charlie", "@Elsewhere", "@Theirs", "Alpha"));
    EXPECT_TRUE(std::filesystem::is_directory(pathFromUtf8(workshopFolder("1001"))));
}

}  // namespace
}  // namespace velmora
