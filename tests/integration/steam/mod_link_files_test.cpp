// What stands at a mod's link name in the game folder, which every community's launcher shares,
// and what a launch makes of it, with real files.
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "core/utf8.hpp"
#include "launch_fixture.hpp"
#include "platform/directory_link.hpp"
#include "platform/file_existence.hpp"
#include "wine.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Asked at run time, so one test body serves both platforms. Where it is false, cases that need a
// link beforehand are skipped and the rest expect the mod to be named by its folder.
bool canMakeLinks() {
    return !testsupport::runsUnderWine();
}
constexpr const char* noLinksUnderWine =
    "Wine 8 cannot make junctions or symbolic links (FSCTL_SET_REPARSE_POINT fails, "
    "CreateSymbolicLinkW only reports success), so what a link at the name leads to is tried "
    "on Linux, where the same decisions (linkActionFor) act on symbolic links";

// Server B lists "Expansion!" (id 222) while server A's "Expansion" (id 111) may already be
// linked under the same name, @Expansion.
class WhatStandsAtTheName : public LaunchTest {
  protected:
    // Both Workshop items exist before a case runs, so a link to either resolves. The folder
    // elsewhere holds a file of its own, which would be missing at the end if replacing a link had
    // deleted through it. Nothing is put at the name here; each case does that itself.
    WhatStandsAtTheName() {
        mine = pathFromUtf8(steam.addWorkshopItem(steam.steamFolder(), "222"));
        other = pathFromUtf8(steam.addWorkshopItem(steam.steamFolder(), "111"));
        elsewhere = steam.root() / "etc";
        fs::create_directories(elsewhere);
        std::ofstream(elsewhere / "passwd") << "root";
        name = pathFromUtf8(gameFolder) / "@Expansion";
    }

    // The "-mod=" value the started program received.
    std::string modParam() const {
        // The program runs in its own process, so its record is awaited. The answers in
        // parentheses equal no expected value, so a failed comparison also tells which step was
        // missing.
        std::optional<testsupport::StandInRecord> started = testsupport::awaitStandInRecord(record);
        if (!started) {
            return "(nothing started)";
        }
        for (const std::string& argument : started->arguments) {
            if (argument.starts_with("-mod=")) {
                // 5 is the length of "-mod=", so "-mod=@Expansion" gives "@Expansion".
                return argument.substr(5);
            }
        }
        return "(no -mod=)";
    }

    // True only for a link that resolves to this very folder; a link leading elsewhere or a real
    // folder gives another slot value.
    bool leadsTo(const fs::path& folder) const {
        return platform::inspectLinkSlot(name, folder) == platform::LinkSlot::linkToTarget;
    }

    fs::path mine;
    fs::path other;
    fs::path elsewhere;
    fs::path name;
};

// Each case puts something at the name, launches server B's mod 222 and reads back how the mod was
// passed. A link of whatever kind must end as a link to 222, while a folder or file must survive
// and the mod be passed by its full path.
TEST_F(WhatStandsAtTheName, OnlyALinkToThisModIsUsedAndOnlyLinksAreReplaced) {
    // The mod's Workshop folder as "-mod=" names it: on drive Z: where Proton runs the game.
    std::string folderEntry = workshopFolder("222");
    // A path such as /games/222 becomes Z:\games\222, the form the game sees when it is started
    // through Steam.
    if (throughSteam) {
        std::replace(folderEntry.begin(), folderEntry.end(), '/', '\\');
        folderEntry = "Z:" + folderEntry;
    }
    struct Case {
        const char* what;
        bool needsLinks;
        // Run inside the loop, after the name has been cleared, not while the table is built.
        std::function<void()> put;
        // Left alone, what stays at the name; nothing: "-mod=@Expansion" leads to 222.
        std::optional<fs::file_type> leftAlone;
    };
    const Case cases[] = {
        {"nothing", false, [] {}, std::nullopt},
        {"a link to this mod's folder", true, [&] { fs::create_directory_symlink(mine, name); },
         std::nullopt},
        {"a link to another mod's folder", true, [&] { fs::create_directory_symlink(other, name); },
         std::nullopt},
        {"a link to a folder elsewhere", true,
         [&] { fs::create_directory_symlink(elsewhere, name); }, std::nullopt},
        {"a dangling link", true,
         [&] { fs::create_directory_symlink(steam.root() / "gone", name); }, std::nullopt},
        {"a link in a loop", true, [&] { fs::create_directory_symlink(name, name); }, std::nullopt},
        {"a real folder", false,
         [&] {
             fs::create_directory(name);
             std::ofstream(name / "own.txt") << "kept";
         },
         fs::file_type::directory},
        {"a file", false, [&] { std::ofstream(name) << "kept"; }, fs::file_type::regular},
    };
    for (const Case& c : cases) {
        // Without links three cases remain: nothing, a real folder and a file.
        if (c.needsLinks && !canMakeLinks()) {
            continue;
        }
        // Errors are ignored because the name or the record may not exist yet. remove_all takes
        // away a link itself and not what it leads to. The old record has to go, or modParam()
        // could read the previous case's launch.
        std::error_code ignored;
        fs::remove_all(name, ignored);
        fs::remove(record, ignored);
        c.put();

        Status launched = launch("Nick", {{"222", "Expansion!"}});
        ASSERT_TRUE(launched) << c.what << ": " << launched.error();
        if (c.leftAlone) {
            EXPECT_EQ(modParam(), folderEntry) << c.what;
            // symlink_status does not follow links, so a link put in place of the folder or file
            // would show up as a link.
            EXPECT_EQ(fs::symlink_status(name).type(), *c.leftAlone) << c.what;
            continue;
        }
        // Only the "nothing" case gets here without links, since the others were skipped or left
        // alone.
        if (!canMakeLinks()) {
            // Without junctions the mod is named by its Workshop folder.
            EXPECT_EQ(modParam(), workshopFolder("222")) << c.what;
            EXPECT_FALSE(fs::exists(name)) << c.what << ": a failed junction leaves nothing";
            continue;
        }
        // "Expansion!" loses its "!" and so shares the name with server A's mod; the file check
        // then reads through the link.
        EXPECT_EQ(modParam(), "@Expansion") << c.what;
        EXPECT_TRUE(leadsTo(mine)) << c.what;
        EXPECT_TRUE(platform::fileExists(name / "meta.cpp")) << c.what;
    }
    // Whatever a replaced link led to is untouched.
    EXPECT_TRUE(platform::fileExists(other / "meta.cpp"));
    EXPECT_TRUE(platform::fileExists(elsewhere / "passwd"));
    // No temporary link is left beside the name.
    for (const auto& entry : fs::directory_iterator(pathFromUtf8(gameFolder))) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".@")) << entry.path();
    }
    // The skip comes last, so the cases that can run without links are still checked before the
    // test is reported as skipped.
    if (!canMakeLinks()) {
        GTEST_SKIP() << noLinksUnderWine;
    }
}

TEST(DirectoryLink, LeadsToItsTargetAndReplacesOnlyALink) {
    testsupport::FakeSteam steam;
    fs::path target = steam.root() / "target folder";
    fs::path second = steam.root() / "second";
    fs::create_directories(target);
    fs::create_directories(second);
    std::ofstream(target / "file") << "x";
    const fs::path link = steam.root() / "link";
    EXPECT_EQ(platform::inspectLinkSlot(link, target), platform::LinkSlot::nothing);
    // Not asserted yet, because success is expected only where links can be made.
    Status made = platform::makeDirectoryLink(link, target);
    if (!canMakeLinks()) {
        EXPECT_FALSE(made);
        EXPECT_FALSE(fs::exists(link)) << "a failed junction leaves nothing";
        EXPECT_EQ(platform::inspectLinkSlot(target, target), platform::LinkSlot::folder);
        EXPECT_FALSE(platform::replaceDirectoryLink(target, second)) << "a folder is no link";
        EXPECT_TRUE(platform::fileExists(target / "file"));
        GTEST_SKIP() << "Wine 8 cannot make junctions; their reparse data is checked on every "
                        "platform (JunctionData), the links on Linux";
    }
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(platform::inspectLinkSlot(link, target), platform::LinkSlot::linkToTarget);
    EXPECT_EQ(platform::inspectLinkSlot(link, second), platform::LinkSlot::linkElsewhere);
    EXPECT_TRUE(platform::fileExists(link / "file"));
    // The refused call must leave the link in place, as the replacement below starts from it.
    EXPECT_FALSE(platform::makeDirectoryLink(link, steam.root())) << "the name is taken";

    ASSERT_TRUE(platform::replaceDirectoryLink(link, second));
    EXPECT_EQ(platform::inspectLinkSlot(link, second), platform::LinkSlot::linkToTarget);
    EXPECT_TRUE(platform::fileExists(target / "file")) << "the old target is untouched";

    // A folder or a file is never replaced.
    EXPECT_FALSE(platform::replaceDirectoryLink(target, second));
    std::ofstream(steam.root() / "plain") << "x";
    // A plain file is told apart from a folder, yet both are refused.
    EXPECT_EQ(platform::inspectLinkSlot(steam.root() / "plain", second), platform::LinkSlot::other);
    EXPECT_FALSE(platform::replaceDirectoryLink(steam.root() / "plain", second));
    EXPECT_TRUE(platform::fileExists(steam.root() / "plain"));
}

}  // namespace
}  // namespace velmora
