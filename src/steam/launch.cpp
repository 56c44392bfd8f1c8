/*
 * Carries a launch from choosing the game to starting the program, and stops at the first failure.
 * gameToStart settles whether Steam starts games here and which executable counts; that choice
 * fixes the folder searched for private mods and feeds the plan. The plan drives the rest: its
 * mods are provisioned, its link targets checked and its links made, and the outcomes of linking
 * go into the arguments. linkedGame makes the same choice without launching anything.
 */
#include "steam/launch.hpp"

#include <optional>

#include "core/json_writer.hpp"
#include "core/log.hpp"
#include "core/utf8.hpp"
#include "platform/file_existence.hpp"
#include "platform/start_process.hpp"
#include "steam/game_install.hpp"
#include "steam/launch_inputs.hpp"
#include "steam/server_mods.hpp"

namespace velmora {
namespace {

// Steam starts only its own copy of the game, so the settings' path is either that copy or a
// mistake the player has to hear of.
Result<FoundGame> gameSteamStarts(const Config& settings) {
    Result<std::filesystem::path> exe = findSteamDayZExe();
    std::filesystem::path configured = pathFromUtf8(settings.GamePath);
    // A configured path to a missing file is treated like an empty one: Steam's copy is used, and
    // only its absence is an error.
    if (settings.GamePath.empty() || !platform::fileExists(configured)) {
        if (!exe) {
            return exe.failure();
        }
        return FoundGame{*exe, false};
    }
    if (!exe) {
        return Failure{
            "Steam запускает DayZ только из своих библиотек, а в них игры нет; копию "
            "из настроек («" +
                pathToUtf8(configured) + "») он не запустит. Установите DayZ через Steam",
            ErrorKind::notFound};
    }
    std::error_code error;
    // Compares the files themselves, not their spelling, so a path through a symbolic link to
    // Steam's copy is accepted. When the comparison fails with an error the answer is false, and
    // the launch is refused as for a different copy.
    if (!std::filesystem::equivalent(configured, *exe, error)) {
        return Failure{"Steam запускает DayZ из своей библиотеки («" + pathToUtf8(*exe) +
                           "»), а в настройках указана другая копия («" + pathToUtf8(configured) +
                           "»). Очистите путь к игре в настройках или укажите в нём копию "
                           "из библиотеки Steam",
                       ErrorKind::invalidInput};
    }
    // The BattlEye flag stays false on this route, since Steam is the program that gets started.
    return FoundGame{*exe, false};
}

Result<FoundGame> gameTheLauncherStarts(const Config& settings) {
    Result<std::filesystem::path> exe = findDayZExe(settings);
    if (!exe) {
        return exe.failure();
    }
    // The flag records whether DayZ_BE.exe stands beside the game; a configured path in another
    // folder is judged by that folder.
    return FoundGame{*exe, platform::fileExists(exe->parent_path() / "DayZ_BE.exe")};
}

Status modFoldersExist(const LaunchPlan& plan) {
    for (const PlannedLink& link : plan.links) {
        if (!platform::dirExists(link.target)) {
            // A mod without a name is shown by its id. The name is shortened and stripped of
            // control characters for the message.
            return Failure{"Мод «" +
                               shownInMessage(link.mod.Name.empty() ? link.mod.ID : link.mod.Name) +
                               "» (" + link.mod.ID + ") не загружен: нет его папки «" +
                               pathToUtf8(link.target) +
                               "». Проверьте, что мод есть в Steam Workshop и Steam может его "
                               "скачать",
                           ErrorKind::notFound};
        }
    }
    return {};
}

// How games start here (through Steam or not) and the game that starts.
struct GameToStart {
    std::optional<platform::SteamCommand> steam;
    FoundGame game;
};

Result<GameToStart> gameToStart(const Config& settings) {
    // Two layers: a failed Result means the way of starting could not be determined and ends the
    // launch, while an empty optional is a valid answer meaning that the launcher starts the game
    // itself.
    Result<std::optional<platform::SteamCommand>> steam = platform::steamGameCommand();
    if (!steam) {
        return steam.failure();
    }
    Result<FoundGame> game = *steam ? gameSteamStarts(settings) : gameTheLauncherStarts(settings);
    if (!game) {
        return game.failure();
    }
    return GameToStart{*steam, *game};
}

// The command as the program receives it, each argument quoted so that an admin sees where one
// ends.
std::string commandLine(const std::filesystem::path& program,
                        const std::vector<std::string>& arguments) {
    std::string text = toJson(pathToUtf8(program));
    for (const std::string& argument : arguments) {
        text += ' ';
        text += toJson(argument);
    }
    return text;
}

std::string modList(const std::vector<ModInfo>& mods) {
    std::string text;
    for (const ModInfo& mod : mods) {
        text += text.empty() ? "" : ", ";
        text += mod.ID;
    }
    return text;
}

}  // namespace

// Fails for the same reasons as launchGame's choice of the game, including a configured copy that
// Steam would not start.
Result<std::filesystem::path> linkedGame(const Config& settings) {
    Result<GameToStart> start = gameToStart(settings);
    if (!start) {
        return start.failure();
    }
    return start->game.executable;
}

Status launchGame(const LaunchRequest& request, const Config& settings, const LaunchSteps& steps) {
    Result<GameToStart> start = gameToStart(settings);
    if (!start) {
        return start.failure();
    }
    logLine("launch: the game is " + pathToUtf8(start->game.executable) +
            (start->steam           ? ", started through Steam"
             : start->game.battlEye ? ", started through DayZ_BE.exe"
                                    : ", started directly"));
    // The server's private mods must already be in the game folder: nothing can fetch them.
    const std::filesystem::path gameFolder =
        start->game.executable.lexically_normal().parent_path();
    // This runs before planning and provisioning, so a missing private mod is reported before any
    // download begins.
    PrivateModFolders privateMods = findPrivateMods(request.privateMods, gameFolder);
    if (privateMods.missing) {
        return Failure{"Сервер требует мод «" + shownInMessage(*privateMods.missing) +
                           "», которого нет в Steam Workshop, и в папке игры («" +
                           pathToUtf8(gameFolder) +
                           "») его тоже нет. Получите этот мод у администрации сервера и "
                           "положите его в папку игры",
                       ErrorKind::notFound};
    }
    // `privateMods.folders` is moved into the plan and must not be read after this; `missing` has
    // already been dealt with.
    Result<LaunchPlan> plan =
        planLaunch({request, settings, start->game, start->steam, std::move(privateMods.folders)});
    if (!plan) {
        return plan.failure();
    }
    // Provisioning is skipped altogether, along with its DLC check, when the plan has no mods or
    // no step was supplied.
    if (!plan->mods.empty() && steps.ensureMods) {
        if (Status provisioned = steps.ensureMods(plan->mods, request.dlc); !provisioned) {
            return provisioned;
        }
        logLine("launch: mods provisioned: " + modList(plan->mods));
    }
    // Has to follow provisioning, which may be what brings the folders. Without that step, this is
    // what catches a mod that was never downloaded.
    if (Status present = modFoldersExist(*plan); !present) {
        return present;
    }
    // One outcome is kept for each planned link, in the same order. A link with an empty path
    // needs nothing made in the game folder, yet still adds a default outcome so that positions
    // keep matching the plan's.
    std::vector<LinkOutcome> outcomes;
    for (const PlannedLink& link : plan->links) {
        outcomes.push_back(link.link.empty() ? LinkOutcome{}
                                             : linkModFolder(link.link, link.target));
    }
    // The arguments wait for the outcomes, so they cannot be built before linking. A failure here
    // leaves the links already made in place.
    Result<std::vector<std::string>> arguments = launchArguments(*plan, outcomes);
    if (!arguments) {
        return arguments.failure();
    }
    logLine("launch: starting " + commandLine(plan->program, *arguments) + " in " +
            pathToUtf8(plan->workingFolder));
    Status started = platform::startDetached(plan->program, plan->workingFolder, *arguments);
    if (!started) {
        if (plan->throughSteam) {
            // Names Steam as the program that failed but keeps the original error kind, so callers
            // can still tell failures apart by it.
            return Failure{"Не удалось запустить Steam (" + pathToUtf8(plan->program) +
                               "): " + started.error(),
                           started.failure().kind};
        }
        return started;
    }
    logLine("launch: started");
    // Reached only after a successful start, so a refused or failed launch sends no report.
    if (steps.startReport) {
        steps.startReport();
    }
    return {};
}

}  // namespace velmora
