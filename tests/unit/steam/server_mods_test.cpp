/*
 * Checks how a manifest's launch request is merged with the rules a server reports, and how
 * private mods are looked up on disk. The first test builds both inputs in memory and compares the
 * merged request. The second creates a throwaway game folder, runs its lookups against it and
 * removes it at the end.
 */
#include "steam/server_mods.hpp"

#include <filesystem>
#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/json_writer.hpp"

namespace velmora {
namespace {

TEST(ServerMods, TheServersListWinsWithTheManifestsNamesWhereTheIdsMatch) {
    // "01002" must match the server's "1002", so a leading zero does not count and Bravo replaces
    // server-b; 1001 and 1009 are not in the server's list and drop out.
    LaunchRequest manifest{"10.0.0.5",
                           2302,
                           "Ann",
                           {{"01002", "Bravo"}, {"1001", "Alpha"}, {"1009", "Gone"}, {"1003", ""}}};
    // The two Private entries without an id must come out as one private mod, and the entry with
    // neither id nor name as nothing. The mods keep this order, not the manifest's.
    ServerRules rules{{{"1003", "server-c"},
                       {"", "Private"},
                       {"1002", "server-b"},
                       {"", "Private"},
                       {"", ""},
                       {"1004", "New"}},
                      {"Livonia", "DLC bit 3"},
                      "a description"};

    LaunchRequest launch = requestFromServer(manifest, rules);

    EXPECT_EQ(launch.host, "10.0.0.5");
    EXPECT_EQ(launch.port, 2302);
    EXPECT_EQ(launch.nick, "Ann");
    // A manifest entry without a name does not hide the server's.
    EXPECT_EQ(toJson(launch.mods),
              R"([{"id":"1003","name":"server-c"},{"id":"1002","name":"Bravo"},)"
              R"({"id":"1004","name":"New"}])");
    EXPECT_THAT(launch.privateMods, ::testing::ElementsAre("Private"));
    EXPECT_THAT(launch.dlc, ::testing::ElementsAre("Livonia", "DLC bit 3"));

    LaunchRequest empty = requestFromServer(manifest, ServerRules{});
    EXPECT_TRUE(empty.mods.empty()) << "a server that needs no mods gets none";
}

TEST(ServerMods, APrivateModIsFoundByItsNameOrWithTheAtSignAndNeverOutsideTheGameFolder) {
    const std::filesystem::path game =
        std::filesystem::temp_directory_path() /
        ("velmora-private-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(game / "@Kept");
    std::filesystem::create_directories(game / "Plain");
    std::filesystem::create_directories(game / "sub" / "x");
    // With both Both and @Both present, the lookup must pick @Both.
    std::filesystem::create_directories(game / "Both");
    std::filesystem::create_directories(game / "@Both");
    struct Case {
        std::vector<std::string> names;
        std::optional<std::string> missing;
        std::vector<std::string> folders = {};
    };
    // missing holds the first name that was not found, and folders is then empty: Kept exists in
    // the third case, yet is not returned.
    const Case cases[] = {
        {{}, std::nullopt},
        {{"Kept", "Plain", "Both"}, std::nullopt, {"@Kept", "Plain", "@Both"}},
        {{"Kept", "Missing", "Other"}, "Missing"},
        {{"sub/x"}, "sub/x"},
        {{"sub\\x"}, "sub\\x"},
        {{".."}, ".."},
        {{"."}, "."},
        {{"Kept\n"}, "Kept\n"},
        {{"\xff"}, "\xff"},
    };
    for (const Case& c : cases) {
        PrivateModFolders found = findPrivateMods(c.names, game);
        EXPECT_EQ(found.missing, c.missing) << ::testing::PrintToString(c.names);
        EXPECT_EQ(found.folders, c.folders) << ::testing::PrintToString(c.names);
    }
    std::filesystem::remove_all(game);
}

}  // namespace
}  // namespace velmora
