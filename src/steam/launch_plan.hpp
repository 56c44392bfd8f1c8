#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/records.hpp"
#include "core/result.hpp"
#include "platform/steam_client.hpp"
#include "steam/mod_links.hpp"

namespace velmora {

// A launch as a plan: which program starts, in which folder, with which arguments, and which
// mod links it needs. It is made from what the launch was asked for, the settings snapshot, the
// game as found and the way Steam starts games, without looking at the system, so everything
// that would refuse the launch is known before a download that may take half an hour.

// What the page asks for: the server's host and game port, the player's nick (empty: the
// settings' nick) and the server's mods; when the server itself said what it requires, also
// its mods that are on no Workshop (by name) and its DLC.
struct LaunchRequest {
    std::string host;
    std::int64_t port = 0;
    std::string nick;
    std::vector<ModInfo> mods;
    std::vector<std::string> privateMods = {};
    std::vector<std::string> dlc = {};
};

struct FoundGame {
    std::filesystem::path executable;  // DayZ_x64.exe
    bool battlEye = false;             // DayZ_BE.exe stands beside it
};

struct LaunchInput {
    LaunchRequest request;
    Config settings;  // its Nick when the request has none, and its Params
    FoundGame game;
    // How Steam starts games; nothing where the launcher starts the game itself.
    std::optional<platform::SteamCommand> steam;
    // The game folder's folders of the server's private mods, as "-mod=" names them; they
    // follow the Workshop mods there.
    std::vector<std::string> privateModFolders = {};
};

struct PlannedLink {
    ModInfo mod;                   // its canonical id and its name
    std::filesystem::path link;    // in the game folder; empty when no name was left for it
    std::filesystem::path target;  // its Workshop content folder
};

struct LaunchPlan {
    // The mods to provision: checked, canonical and distinct, in the server's order.
    std::vector<ModInfo> mods;
    // The "-mod=" entries after the links': the private mods' folders.
    std::vector<std::string> privateModFolders;
    std::vector<PlannedLink> links;  // one per mod, in the same order
    std::filesystem::path program;
    std::filesystem::path workingFolder;
    // As the program receives them when every link is made. The "-mod=" argument, when there
    // are mods, stands at modArgument.
    std::vector<std::string> arguments;
    std::size_t modArgument = 0;
    bool throughSteam = false;
};

// The plan, or the first reason to refuse the launch: a host, port, nick or mod id that fails
// the checks of launch_inputs.hpp, or, where Steam starts the game, a command line that stays
// over steamArgumentLimit even with compact link names (a message that names the nick when the
// nick alone makes it too long). The program is Steam's where Steam starts games, else
// DayZ_BE.exe beside the game when it is there, else the game; the working folder is the game
// folder either way. The "-mod=" entries are the link names, readable ones when they fit.
Result<LaunchPlan> planLaunch(const LaunchInput& input);

// The arguments once each link of the plan has been tried (outcomes in the order of
// plan.links). A mod that could not be linked is named by its Workshop folder (on drive Z:
// where Steam starts the game under Proton). That path reaches "-mod=" only when it holds no
// white space and no ";" and the command line stays under Steam's limit; otherwise the launch
// fails with a message that says the link could not be made, and where.
Result<std::vector<std::string>> launchArguments(const LaunchPlan& plan,
                                                 const std::vector<LinkOutcome>& outcomes);

}  // namespace velmora
