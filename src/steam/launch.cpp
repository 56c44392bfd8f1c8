#include "steam/launch.hpp"

#include <algorithm>

#include "app/config.hpp"
#include "core/utf8.hpp"
#include "platform/file_existence.hpp"
#include "platform/start_process.hpp"
#include "platform/steam_client.hpp"
#include "steam/game_arguments.hpp"
#include "steam/game_install.hpp"
#include "steam/mod_links.hpp"

namespace velmora {
namespace {

struct Game {
    std::string exe;
    std::string folder;
    std::string name;    // for "-name="
    std::string params;  // the settings' extra parameters
};

// Windows: the launcher starts the game's own program.
Status startDirectly(const Game& game, const std::string& host, std::int64_t port,
                     const std::vector<ModInfo>& mods) {
    std::string modParam =
        mods.empty() ? std::string() : buildModParam(game.folder, workshopDir(game.exe), mods);
    std::string battlEye = joinPath(game.folder, {"DayZ_BE.exe"});
    std::string program = platform::fileExists(pathFromUtf8(battlEye)) ? battlEye : game.exe;
    return platform::startDetached(pathFromUtf8(program), pathFromUtf8(game.folder),
                                   gameArguments(modParam, host, port, game.name, game.params));
}

// A folder that could not be linked is named by its path, which the game under Proton reads
// on drive Z:, the root of the Linux file system.
std::string protonPath(std::string_view path) {
    std::string windows(path);
    if (!windows.starts_with('/')) {
        return windows;
    }
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return "Z:" + windows;
}

std::string joinEntries(const std::vector<ModEntry>& entries) {
    std::string param;
    const char* separator = "";
    for (const ModEntry& entry : entries) {
        param += separator + (entry.linked ? entry.text : protonPath(entry.text));
        separator = ";";
    }
    return param;
}

// The "-mod=" value that linking with `style` would give when every link can be made.
std::string plannedModParam(const Game& game, const std::vector<ModInfo>& mods,
                            ModLinkNames style) {
    std::vector<std::string> names = modLinkNames(mods, style);
    std::vector<ModEntry> entries;
    for (std::size_t i = 0; i < mods.size(); ++i) {
        entries.push_back(names[i].empty()
                              ? ModEntry{joinPath(workshopDir(game.exe), {mods[i].ID}), false}
                              : ModEntry{names[i], true});
    }
    return joinEntries(entries);
}

Failure tooLong(std::size_t bytes, bool withMods) {
    return Failure{"Командная строка для Steam слишком длинная: " + std::to_string(bytes) +
                       " байт, а Steam принимает меньше " + std::to_string(steamArgumentLimit) +
                       ". Сократите параметры запуска в настройках" +
                       (withMods ? " или выберите сервер с меньшим числом модов" : ""),
                   ErrorKind::invalidInput};
}

// Linux: Steam's command line from "-applaunch" on.
std::vector<std::string> steamArguments(const Game& game, const std::string& host,
                                        std::int64_t port, const std::string& modParam) {
    std::vector<std::string> arguments{"-applaunch", std::string(dayzAppId)};
    for (std::string& argument : gameArguments(modParam, host, port, game.name, game.params)) {
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

// The link names that keep Steam's command line under its limit when every link can be made:
// the readable ones, else the compact ones, else a failure.
Result<ModLinkNames> linkNamesThatFit(const Game& game, const std::string& host, std::int64_t port,
                                      const std::vector<ModInfo>& mods) {
    std::size_t bytes = 0;
    for (ModLinkNames style : {ModLinkNames::readable, ModLinkNames::compact}) {
        bytes =
            commandLineBytes(steamArguments(game, host, port, plannedModParam(game, mods, style)));
        if (bytes < steamArgumentLimit) {
            return style;
        }
    }
    return tooLong(bytes, !mods.empty());
}

// Linux: Steam starts the game under Proton and silently ignores a long command line.
Status startThroughSteam(const std::vector<std::string>& steam, const Game& game,
                         const std::string& host, std::int64_t port,
                         const std::vector<ModInfo>& mods) {
    Result<ModLinkNames> style = linkNamesThatFit(game, host, port, mods);
    if (!style) {
        return style.failure();
    }
    std::string modParam =
        mods.empty() ? std::string()
                     : joinEntries(linkMods(game.folder, workshopDir(game.exe), mods, *style));
    std::vector<std::string> arguments = steamArguments(game, host, port, modParam);
    // Links that could not be made are named by their longer paths.
    if (std::size_t bytes = commandLineBytes(arguments); bytes >= steamArgumentLimit) {
        return tooLong(bytes, !mods.empty());
    }
    arguments.insert(arguments.begin(), steam.begin() + 1, steam.end());
    Status started =
        platform::startDetached(pathFromUtf8(steam.front()), pathFromUtf8(game.folder), arguments);
    if (!started) {
        return Failure{"Не удалось запустить Steam (" + steam.front() + "): " + started.error(),
                       started.failure().kind};
    }
    return {};
}

// The game as a launch sees it: the installation and the settings, read afresh.
Result<Game> findGame(const std::string& nick) {
    Config settings = loadConfig();
    Result<std::string> exe = findDayZExe();
    if (!exe) {
        return exe.failure();
    }
    return Game{*exe, pathToUtf8(pathFromUtf8(*exe).lexically_normal().parent_path()),
                nick.empty() ? settings.Nick : nick, settings.Params};
}

}  // namespace

Status launchDayZ(const std::string& host, std::int64_t port, const std::string& nick,
                  const std::vector<ModInfo>& mods) {
    if (Status usable = checkModIds(mods); !usable) {
        return usable;
    }
    Result<Game> game = findGame(nick);
    if (!game) {
        return game.failure();
    }
    std::vector<std::string> steam = platform::steamLaunchCommand();
    if (steam.empty()) {
        return startDirectly(*game, host, port, mods);
    }
    return startThroughSteam(steam, *game, host, port, mods);
}

Status launchGame(const std::string& host, std::int64_t port, const std::string& nick,
                  const std::vector<ModInfo>& mods, const LaunchSteps& steps) {
    // What would refuse the launch is checked before a download that may take half an hour:
    // the mods' ids, and the length of Steam's command line where Steam starts the game.
    if (Status usable = checkModIds(mods); !usable) {
        return usable;
    }
    if (!mods.empty() && !platform::steamLaunchCommand().empty()) {
        if (Result<Game> game = findGame(nick); game) {
            if (Result<ModLinkNames> fits = linkNamesThatFit(*game, host, port, mods); !fits) {
                return fits.failure();
            }
        }
    }
    if (!mods.empty() && steps.ensureMods) {
        if (Status provisioned = steps.ensureMods(mods); !provisioned) {
            return provisioned;
        }
    }
    if (Status launched = launchDayZ(host, port, nick, mods); !launched) {
        return launched;
    }
    if (steps.startReport) {
        steps.startReport();
    }
    return {};
}

}  // namespace velmora
