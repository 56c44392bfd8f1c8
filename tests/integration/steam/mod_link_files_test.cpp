#include <fstream>

#include <gtest/gtest.h>

#include "core/utf8.hpp"
#include "fake_steam.hpp"
#include "platform/directory_link.hpp"
#include "platform/file_existence.hpp"
#include "steam/game_install.hpp"
#include "steam/mod_links.hpp"
#include "wine.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class ModLinks : public ::testing::Test {
  protected:
    std::string link(std::string_view name) const { return joinPath(game, {name}); }
    std::string target(std::string_view id) const { return joinPath(workshop, {id}); }

    testsupport::FakeSteam steam;
    std::string exe = steam.installGame(steam.steamFolder());
    std::string game = pathToUtf8(pathFromUtf8(exe).parent_path());
    std::string workshop = workshopDir(exe);
};

TEST_F(ModLinks, LinkEachModFolderIntoTheGameFolder) {
    steam.addWorkshopItem(steam.steamFolder(), "1559212036");
    steam.addWorkshopItem(steam.steamFolder(), "1620000000");
    std::vector<ModInfo> mods = {{"1559212036", "@Community Framework"}, {"1620000000", "Trader"}};

    std::string param = buildModParam(game, workshop, mods);
    if (testsupport::runsUnderWine() && param != "@CommunityFramework;@Trader") {
        // The junction failure path, which Wine takes, is the next test's subject.
        EXPECT_EQ(param, target("1559212036") + ";" + target("1620000000"));
        GTEST_SKIP() << "Wine 8 cannot make junctions (FSCTL_SET_REPARSE_POINT fails), so each "
                        "mod is named by its Workshop folder here; the junction's reparse data "
                        "is checked on every platform (JunctionData) and the links themselves "
                        "on Linux";
    }
    EXPECT_EQ(param, "@CommunityFramework;@Trader");
    EXPECT_TRUE(platform::fileExists(pathFromUtf8(joinPath(link("@Trader"), {"meta.cpp"}))));
    // A second launch finds the links and keeps them.
    EXPECT_EQ(buildModParam(game, workshop, mods), "@CommunityFramework;@Trader");
}

TEST_F(ModLinks, ALinkThatCannotBeMadeIsNamedByItsTargetPath) {
    steam.addWorkshopItem(steam.steamFolder(), "1");
    steam.addWorkshopItem(steam.steamFolder(), "2");
    // An earlier folder of that name that is a file, not a folder: the link cannot be made.
    std::ofstream(pathFromUtf8(link("@Second"))) << "taken";
    fs::create_directories(pathFromUtf8(link("@First")));  // a folder, used as it is
    EXPECT_EQ(buildModParam(game, workshop, {{"1", "First"}, {"2", "Second"}}),
              "@First;" + target("2"));
    EXPECT_EQ(buildModParam(game, workshop, {}), "");
}

TEST_F(ModLinks, NamesThatDifferInCaseOnlyGetTheIdForTheSecond) {
    steam.addWorkshopItem(steam.steamFolder(), "1");
    steam.addWorkshopItem(steam.steamFolder(), "2");
    std::vector<ModEntry> entries = linkMods(game, workshop, {{"1", "Mod"}, {"2", "MOD"}});
    ASSERT_EQ(entries.size(), 2u);
    if (entries[0].linked) {
        EXPECT_EQ(entries[0].text, "@Mod");
        EXPECT_EQ(entries[1].text, "@2");
    } else {
        EXPECT_EQ(entries[1].text, target("2"));  // under Wine, without junctions
    }
}

TEST_F(ModLinks, IdsThatAreNoFolderNameAreNeverLinkedOrUsedAsPaths) {
    fs::path outside = steam.root() / "outside";
    fs::create_directories(outside);
    std::vector<ModEntry> entries =
        linkMods(game, workshop, {{"../../../../outside", "Evil"}, {"C:\\x", "Drive"}, {"", "E"}});
    EXPECT_TRUE(entries.empty());
    for (const auto& entry : fs::directory_iterator(pathFromUtf8(game))) {
        EXPECT_EQ(entry.path().filename(), "DayZ_x64.exe");
    }
}

TEST(DirectoryLink, LeadsToItsTargetAndNeverReplacesAnything) {
    testsupport::FakeSteam steam;
    fs::path target = steam.root() / "target folder";
    fs::create_directories(target);
    std::ofstream(target / "file") << "x";
    Status made = platform::makeDirectoryLink(steam.root() / "link", target);
    if (testsupport::runsUnderWine()) {
        EXPECT_FALSE(made);
        EXPECT_FALSE(fs::exists(steam.root() / "link")) << "a failed junction leaves nothing";
        GTEST_SKIP() << "Wine 8 cannot make junctions; their reparse data is checked on every "
                        "platform (JunctionData), the links on Linux";
    }
    ASSERT_TRUE(made) << made.error();
    EXPECT_TRUE(platform::dirExists(steam.root() / "link"));
    EXPECT_TRUE(platform::fileExists(steam.root() / "link" / "file"));
    Status again = platform::makeDirectoryLink(steam.root() / "link", steam.root());
    EXPECT_FALSE(again);
    EXPECT_TRUE(platform::fileExists(steam.root() / "link" / "file"));

    // A link whose target has gone neither exists nor can be made again.
    fs::remove_all(target);
    EXPECT_FALSE(platform::dirExists(steam.root() / "link"));
    EXPECT_FALSE(platform::makeDirectoryLink(steam.root() / "link", steam.root()));
}

}  // namespace
}  // namespace velmora
