/*
 * Tests how a game launch is worked out in two steps. planLaunch turns the request, the settings,
 * the game's path and an optional Steam command into a program, a working folder, arguments and
 * the links to make. launchArguments then takes the outcome of those links, which the tests supply
 * by hand, and gives the final arguments, with a folder path where a link failed. Much depends on
 * who starts the game: through Steam the arguments may be split at blanks and must stay under a
 * byte limit, while a direct start has neither concern.
 */
#include "steam/launch_plan.hpp"

#include <gtest/gtest.h>

#include "core/utf8.hpp"
#include "fake_mods.hpp"
#include "steam/game_arguments.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// An absolute folder on this system.
fs::path root() {
    // The separator tells which kind of root the system running the tests has.
    return fs::path::preferred_separator == '\\' ? fs::path("C:\\") : fs::path("/");
}

// The game's place inside a Steam library. Tests move the whole library by changing this path
// alone, because the planner works out the workshop folder from it.
fs::path gameIn(const fs::path& library) {
    return library / "steamapps" / "common" / "DayZ" / "DayZ_x64.exe";
}

// These constants are initialised from top to bottom and build on one another, so their order has
// to stay.
const fs::path library = root() / "Steam";
const fs::path game = gameIn(library);
const fs::path gameFolder = game.parent_path();
const fs::path workshop = library / "steamapps" / "workshop" / "content" / "221100";
const platform::SteamCommand steam{root() / "usr" / "bin" / "steam", {}};
const platform::SteamCommand flatpak{root() / "usr" / "bin" / "flatpak",
                                     {"run", "com.valvesoftware.Steam"}};

// Gives a valid input in which a test then changes one thing. Without a starter the launcher runs
// the game itself. The extra blanks in the launch parameters must not produce empty arguments:
// just "-window" and "-nosplash" come out.
LaunchInput input(std::vector<ModInfo> mods = {},
                  std::optional<platform::SteamCommand> starter = std::nullopt) {
    return {{"127.0.0.1", 2302, "Nick", std::move(mods)},
            {"Settings", "", "  -window  -nosplash "},
            {game, false},
            std::move(starter)};
}

// The arguments that follow any "-mod=". Tests below read arguments by index and rely on this
// order: "-name=" is at 4 in a direct start without mods, and "-mod=" is at 2 behind "-applaunch"
// and "221100".
const Words connect = {"-connect=127.0.0.1", "-port=2302", "-nolauncher", "-world=empty",
                       "-name=Nick",         "-window",    "-nosplash"};

Words with(Words first, const Words& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

TEST(PlanLaunch, NamesProgramFolderArgumentsAndLinks) {
    struct Case {
        const char* what;
        LaunchInput input;
        fs::path program;
        Words arguments;
        std::vector<std::string> links;  // "name -> id"
    };
    LaunchInput battlEye = input();
    battlEye.game.battlEye = true;
    LaunchInput settingsNick = input();
    settingsNick.request.nick.clear();
    LaunchInput privateMods = input({{"1", "CF"}});
    privateMods.privateModFolders = {"@Private", "Plain"};
    LaunchInput privateOnly = input({}, steam);
    privateOnly.privateModFolders = {"@Private"};
    // A link is named "@" and the mod's name without its blanks, and an "@" already there is not
    // doubled. If the name is taken, ignoring case, the id steps in: "MOD" with id 2 becomes "@2",
    // since "@Mod" and "@MOD" are one entry on a file system that ignores case. Private mods are
    // passed by folder name and get no link.
    const Case cases[] = {
        {"no mods", input(), game, connect, {}},
        {"BattlEye beside the game", battlEye, gameFolder / "DayZ_BE.exe", connect, {}},
        {"the settings' nick without one from the page",
         settingsNick,
         game,
         {"-connect=127.0.0.1", "-port=2302", "-nolauncher", "-world=empty", "-name=Settings",
          "-window", "-nosplash"},
         {}},
        {"mods linked by name, in order",
         input({{"1559212036", "Community Framework"}, {"1620000000", "@Trader"}}),
         game,
         with({"-mod=@CommunityFramework;@Trader"}, connect),
         {"@CommunityFramework -> 1559212036", "@Trader -> 1620000000"}},
        {"the same mod twice, once with leading zeros: the first name",
         input({{"111", "A"}, {"0111", "B"}, {"111", "C"}}),
         game,
         with({"-mod=@A"}, connect),
         {"@A -> 111"}},
        {"names equal but for case",
         input({{"1", "Mod"}, {"2", "MOD"}}),
         game,
         with({"-mod=@Mod;@2"}, connect),
         {"@Mod -> 1", "@2 -> 2"}},
        {"through Steam",
         input({{"1", "CF"}}, steam),
         steam.program,
         with({"-applaunch", "221100", "-mod=@CF"}, connect),
         {"@CF -> 1"}},
        {"the server's private mods from the game folder, after the Workshop's",
         privateMods,
         game,
         with({"-mod=@CF;@Private;Plain"}, connect),
         {"@CF -> 1"}},
        {"private mods alone, through Steam",
         privateOnly,
         steam.program,
         with({"-applaunch", "221100", "-mod=@Private"}, connect),
         {}},
        {"through Flatpak Steam",
         input({}, flatpak),
         flatpak.program,
         with({"run", "com.valvesoftware.Steam", "-applaunch", "221100"}, connect),
         {}},
    };
    for (const Case& c : cases) {
        Result<LaunchPlan> plan = planLaunch(c.input);
        ASSERT_TRUE(plan.ok()) << c.what << ": " << plan.error();
        EXPECT_EQ(plan->program, c.program) << c.what;
        // The working folder is the game's even when the program is Steam or Flatpak; the links
        // lie there, and "@CF" names an entry in it.
        EXPECT_EQ(plan->workingFolder, gameFolder) << c.what;
        EXPECT_EQ(plan->arguments, c.arguments) << c.what;
        std::vector<std::string> links;
        for (const PlannedLink& link : plan->links) {
            EXPECT_EQ(link.link.parent_path(), gameFolder) << c.what;
            EXPECT_EQ(link.target, workshop / link.mod.ID) << c.what;
            links.push_back(pathToUtf8(link.link.filename()) + " -> " + link.mod.ID);
        }
        EXPECT_EQ(links, c.links) << c.what;
        // There are as many mods as links, because link outcomes are later matched to mods by
        // position.
        EXPECT_EQ(plan->mods.size(), plan->links.size()) << c.what;
    }
}

TEST(PlanLaunch, KeepsSteamsCommandLineShortOrSaysWhatMakesItLong) {
    // Sixty names of about twenty bytes would take some 1200 bytes, so the planner turns to short
    // link names. At eight bytes each, ";" included, they need about 480 and fit.
    Result<LaunchPlan> compact = planLaunch(input(testsupport::manyMods(60), steam));
    ASSERT_TRUE(compact.ok()) << compact.error();
    EXPECT_TRUE(compact->arguments[2].starts_with("-mod=@x2qxvk;@x2qxvl;"))
        << compact->arguments[2];
    EXPECT_LT(commandLineBytes(compact->arguments), steamArgumentLimit);
    // The launcher starts the game itself with no such limit.
    EXPECT_TRUE(planLaunch(input(testsupport::manyMods(60)))
                    .value()
                    .arguments[0]
                    .starts_with("-mod=@QuiteALongModName0;"));

    // Here even the short names are too long. The 110 names with their ";" and "-mod=" take 884
    // bytes, the other nine arguments 93, and the nine blanks between the ten arguments make it
    // 986.
    EXPECT_EQ(planLaunch(input(testsupport::manyMods(110), steam)).error(),
              "Командная строка для Steam слишком длинная: 986 байт, а Steam принимает меньше "
              "900. Сократите параметры запуска в настройках или выберите сервер с меньшим "
              "числом модов");
    // Without mods the advice ends at the launch parameters, as a server with fewer mods would not
    // help.
    LaunchInput longParams = input({}, steam);
    longParams.settings.Params = std::string(900, 'x');
    EXPECT_TRUE(
        planLaunch(longParams).error().ends_with("Сократите параметры запуска в настройках"));

    // The short name is counted here too: "@CF" shrinks to "@1". "-mod=@1" is 7 bytes, "-name="
    // with the nick 906, the other arguments 83, and nine blanks bring the sum to 1005.
    LaunchInput longNick = input({{"1", "CF"}}, steam);
    longNick.request.nick = std::string(900, 'n');
    EXPECT_EQ(planLaunch(longNick).error(),
              "Ник слишком длинный (символов: 900): с ним командная строка для Steam занимает "
              "1005 байт, а Steam принимает меньше 900. Сократите ник в настройках");
}

TEST(PlanLaunch, RefusesInputsThatWouldAddArgumentsOfTheirOwn) {
    struct Case {
        const char* what;
        LaunchInput input;
        std::string starts;
    };
    LaunchInput host = input({}, steam);
    host.request.host = "198.51.100.1 -connect=203.0.113.66";
    LaunchInput port = input();
    port.request.port = 70000;
    LaunchInput nick = input({}, steam);
    nick.request.nick = "Bob -Admin";
    LaunchInput settingsNick = input({}, steam);
    // An empty nick in the request makes the planner use the one in the settings, which has to
    // pass the same check.
    settingsNick.request.nick.clear();
    settingsNick.settings.Nick = "Иван";
    LaunchInput spacedPrivate = input({}, steam);
    spacedPrivate.privateModFolders = {"@My Mod"};
    // ";" separates the entries of "-mod=", so this folder name is refused even in a direct start,
    // where a blank would do no harm.
    LaunchInput listPrivate = input();
    listPrivate.privateModFolders = {"A;B"};
    const Case cases[] = {
        {"host", host, "Адрес сервера «198.51.100.1 -connect=203.0.113.66» не подходит"},
        {"port", port, "Порт сервера 70000 не подходит"},
        {"nick", nick, "Ник «Bob -Admin» не подходит: Steam передаст"},
        {"the settings' nick", settingsNick, "Ник «Иван» не подходит"},
        {"mod id", input({{"1", "A"}, {"x -connect=6.6.6.6", "X"}}, steam),
         "Мод «X» нельзя подключить"},
        {"a private mod's blank, where Steam splits", spacedPrivate,
         "Мод «@My Mod» из папки игры нельзя передать игре"},
        {"a private mod's \";\"", listPrivate, "Мод «A;B» из папки игры нельзя передать игре"},
    };
    for (const Case& c : cases) {
        Result<LaunchPlan> plan = planLaunch(c.input);
        ASSERT_FALSE(plan.ok()) << c.what;
        EXPECT_TRUE(plan.error().starts_with(c.starts)) << c.what << ": " << plan.error();
    }
    // Only where Steam splits is a word that begins with "-" a danger.
    LaunchInput direct = input();
    direct.request.nick = "Bob -Admin";
    EXPECT_EQ(planLaunch(direct).value().arguments[4], "-name=Bob -Admin");
    direct.privateModFolders = {"@My Mod"};
    EXPECT_EQ(planLaunch(direct).value().arguments[0], "-mod=@My Mod");
}

TEST(LaunchArguments, NameAnUnlinkedModByItsFolderOnlyWhenThatIsOneEntry) {
    const std::vector<ModInfo> mods = {{"1", "CF"}, {"2", "Trader"}};
    // Outcomes are given in the order of the plan's links; the text is the reason that a refusal
    // quotes.
    const LinkOutcome linked{true, {}};
    const LinkOutcome denied{false, "Permission denied"};

    Result<LaunchPlan> direct = planLaunch(input(mods));
    ASSERT_TRUE(direct.ok());
    EXPECT_EQ(launchArguments(*direct, {linked, linked}).value(), direct->arguments);
    // Only the entry of the failed link changes, to the full path of the mod's workshop folder.
    // The order of the mods stays as it was.
    EXPECT_EQ(launchArguments(*direct, {linked, denied}).value()[0],
              "-mod=@CF;" + pathToUtf8(workshop / "2"));
    LaunchInput withPrivate = input(mods);
    withPrivate.privateModFolders = {"@Private"};
    EXPECT_EQ(launchArguments(planLaunch(withPrivate).value(), {denied, linked}).value()[0],
              "-mod=" + pathToUtf8(workshop / "1") + ";@Trader;@Private");

    Result<LaunchPlan> proton = planLaunch(input(mods, steam));
    ASSERT_TRUE(proton.ok());
    // Started through Steam on a system with "/" paths, the game runs under Proton, which shows
    // the root folder as drive Z:. The path is rewritten to match, backslashes included. Windows
    // paths have no such form, so the check is skipped there.
    if (fs::path::preferred_separator == '/') {
        EXPECT_EQ(launchArguments(*proton, {denied, linked}).value()[2],
                  "-mod=Z:\\Steam\\steamapps\\workshop\\content\\221100\\1;@Trader");
    }

    // A folder whose path holds a blank or ";" would become two entries or two arguments.
    for (const char* name : {"Steam Library", "Steam;Library", "Steam\u00A0Library"}) {
        LaunchInput spaced = input(mods, steam);
        spaced.game.executable = gameIn(root() / name);
        Result<LaunchPlan> plan = planLaunch(spaced);
        ASSERT_TRUE(plan.ok()) << name;
        // The folder path is needed only once a link has failed, so the same library is accepted
        // while both links are made. The no-break space U+00A0 counts as a blank here.
        EXPECT_TRUE(launchArguments(*plan, {linked, linked}).ok()) << name;
        EXPECT_EQ(launchArguments(*plan, {linked, denied}).error(),
                  "Не удалось создать ссылку на мод «Trader» в папке игры «" +
                      pathToUtf8(gameIn(root() / name).parent_path()) + "»: Permission denied")
            << name;
    }

    // Folder paths in place of short names may break Steam's limit, which the plan kept.
    LaunchInput deep = input(testsupport::manyMods(12), steam);
    // With 60 letters in the library's name a mod's folder path is over 98 bytes, so twelve of
    // them pass 1100 and break the limit of 900. The plan itself still succeeds because it holds
    // link names. The error then names the first mod without a link.
    deep.game.executable = gameIn(root() / std::string(60, 'd'));
    Result<LaunchPlan> plan = planLaunch(deep);
    ASSERT_TRUE(plan.ok()) << plan.error();
    std::vector<LinkOutcome> none(12, denied);
    EXPECT_TRUE(launchArguments(*plan, none)
                    .error()
                    .starts_with(
                        "Не удалось создать ссылку на мод «Quite A Long Mod Name 0» в папке игры"));
}

}  // namespace
}  // namespace velmora
