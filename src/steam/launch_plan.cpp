/*
 * Turns a launch request into a program, a working folder and an argument list, in two steps.
 * planLaunch checks the inputs, chooses link names and builds the arguments as if every mod link
 * will be made. Once the links have been tried, launchArguments takes that plan and their outcomes
 * and rewrites only the "-mod=" value, at the index the plan recorded. Both steps share the
 * helpers that spell and join the entries, and where Steam starts the game both measure the
 * command line from "-applaunch" on.
 */
#include "steam/launch_plan.hpp"

#include <algorithm>

#include "core/utf8.hpp"
#include "steam/game_arguments.hpp"
#include "steam/game_install.hpp"
#include "steam/launch_inputs.hpp"

namespace velmora {
namespace {

// A folder that could not be linked is named by its path, which the game under Proton reads on
// drive Z:, the root of the Linux file system.
std::string protonPath(const std::filesystem::path& path) {
    // "/home/a/mods" becomes "Z:\home\a\mods"; a path that does not begin with "/" comes back as
    // it was.
    std::string windows = pathToUtf8(path);
    if (!windows.starts_with('/')) {
        return windows;
    }
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return "Z:" + windows;
}

std::string folderEntry(const LaunchPlan& plan, const PlannedLink& link) {
    return plan.throughSteam ? protonPath(link.target) : pathToUtf8(link.target);
}

// Steam splits its command line at white space, and ";" separates the entries of "-mod=".
bool usableInModParam(std::string_view entry) {
    // Walks by code point, so white space outside ASCII is found too. The step is at least one
    // byte, since a reported length of 0 would otherwise keep the loop on the same spot for ever.
    for (std::size_t at = 0; at < entry.size();) {
        CodePoint c = codePointAt(entry, at);
        if (c.value == ';' || (c.length != 0 && isUnicodeWhiteSpace(c.value))) {
            return false;
        }
        at += std::max<std::size_t>(c.length, 1);
    }
    return true;
}

// No separator stands before the first entry: "@a" and "@b" give "@a;@b", and an empty list gives
// an empty string.
std::string joined(const std::vector<std::string>& entries) {
    std::string param;
    const char* separator = "";
    for (const std::string& entry : entries) {
        param += separator + entry;
        separator = ";";
    }
    return param;
}

Failure tooLong(std::size_t bytes, bool withMods) {
    return Failure{"Командная строка для Steam слишком длинная: " + std::to_string(bytes) +
                       " байт, а Steam принимает меньше " + std::to_string(steamArgumentLimit) +
                       ". Сократите параметры запуска в настройках" +
                       (withMods ? " или выберите сервер с меньшим числом модов" : ""),
                   ErrorKind::invalidInput};
}

// The size in bytes serves as the number of characters because checkNick has already limited the
// nick to ASCII.
Failure nickTooLong(std::string_view nick, std::size_t bytes) {
    return Failure{"Ник слишком длинный (символов: " + std::to_string(nick.size()) +
                       "): с ним командная строка для Steam занимает " + std::to_string(bytes) +
                       " байт, а Steam принимает меньше " + std::to_string(steamArgumentLimit) +
                       ". Сократите ник в настройках",
                   ErrorKind::invalidInput};
}

Failure privateModUnusable(std::string_view folder) {
    return Failure{"Мод «" + shownInMessage(folder) +
                       "» из папки игры нельзя передать игре: в имени его папки есть пробел или "
                       "«;»",
                   ErrorKind::invalidInput};
}

Failure linkFailed(const LaunchPlan& plan, const PlannedLink& link, const std::string& why) {
    return Failure{"Не удалось создать ссылку на мод «" +
                       shownInMessage(link.mod.Name.empty() ? link.mod.ID : link.mod.Name) +
                       "» в папке игры «" + pathToUtf8(plan.workingFolder) + "»" +
                       (why.empty() ? "" : ": " + why),
                   ErrorKind::io};
}

// Everything the program receives, with `modParam` as the value of "-mod=".
struct Arguments {
    // Held by reference, so the input must outlive this object.
    const LaunchInput& input;

    std::vector<std::string> operator()(const std::string& modParam, std::string_view name) const {
        std::vector<std::string> arguments;
        if (input.steam) {
            // Steam's own arguments go first, then "-applaunch" and the application id, then the
            // game's. The index planLaunch stores in modArgument depends on this order.
            arguments = input.steam->arguments;
            arguments.insert(arguments.end(), {"-applaunch", std::string(dayzAppId)});
        }
        for (std::string& argument : gameArguments(modParam, input.request.host, input.request.port,
                                                   name, input.settings.Params)) {
            arguments.push_back(std::move(argument));
        }
        return arguments;
    }

    // What Steam counts: the arguments from "-applaunch" on.
    std::size_t steamBytes(const std::vector<std::string>& arguments) const {
        // Call this only when input.steam is set, as it is read without a check. With 3 arguments
        // of Steam's own, counting starts at index 3.
        return commandLineBytes(std::span(arguments).subspan(input.steam->arguments.size()));
    }
};

}  // namespace

Result<LaunchPlan> planLaunch(const LaunchInput& input) {
    const bool throughSteam = input.steam.has_value();
    if (Status host = checkHost(input.request.host); !host) {
        return host.failure();
    }
    if (Status port = checkPort(input.request.port); !port) {
        return port.failure();
    }
    // Binds to a string inside the input without copying it; the request's nick wins over the
    // settings' one.
    const std::string& nick = input.request.nick.empty() ? input.settings.Nick : input.request.nick;
    if (Status usable = checkNick(nick, throughSteam); !usable) {
        return usable.failure();
    }
    Result<std::vector<ModInfo>> mods = checkedMods(input.request.mods);
    if (!mods) {
        return mods.failure();
    }

    LaunchPlan plan;
    plan.mods = std::move(*mods);
    for (const std::string& folder : input.privateModFolders) {
        // Given to the game directly, each argument stays whole; only ";" splits "-mod=".
        if (throughSteam ? !usableInModParam(folder) : folder.find(';') != std::string::npos) {
            return privateModUnusable(folder);
        }
    }
    plan.privateModFolders = input.privateModFolders;
    plan.throughSteam = throughSteam;
    // The path is normalised as text alone, so no symbolic link is resolved, and parent_path then
    // gives the game folder.
    const std::filesystem::path exe = input.game.executable.lexically_normal();
    plan.workingFolder = exe.parent_path();
    // Steam takes precedence: with a Steam command the BattlEye flag does not affect the program.
    plan.program = throughSteam          ? input.steam->program
                   : input.game.battlEye ? plan.workingFolder / "DayZ_BE.exe"
                                         : exe;
    // With 3 arguments of Steam's own, "-applaunch" is at 3, the application id at 4 and "-mod="
    // at 5. Without Steam "-mod=" comes first.
    plan.modArgument = throughSteam ? input.steam->arguments.size() + 2 : 0;

    const Arguments arguments{input};
    const std::filesystem::path workshop = workshopDir(exe);
    // Fills the links and arguments for link names of `style`; answers the "-mod=" value.
    auto planFor = [&](ModLinkNames style) {
        // Each call replaces plan.links and plan.arguments, so a second style leaves nothing of
        // the first. It reads the plan's mods, private folders, working folder and throughSteam,
        // which must be set before the first call.
        std::vector<std::string> names = modLinkNames(plan.mods, style);
        plan.links.clear();
        std::vector<std::string> entries;
        for (std::size_t i = 0; i < plan.mods.size(); ++i) {
            PlannedLink link{plan.mods[i], {}, workshop / pathFromUtf8(plan.mods[i].ID)};
            if (!names[i].empty()) {
                link.link = plan.workingFolder / pathFromUtf8(names[i]);
            }
            // A mod left without a link name is listed by its Workshop folder. The entry is built
            // before the link is moved into the plan.
            entries.push_back(names[i].empty() ? folderEntry(plan, link) : names[i]);
            plan.links.push_back(std::move(link));
        }
        entries.insert(entries.end(), plan.privateModFolders.begin(), plan.privateModFolders.end());
        std::string modParam = joined(entries);
        plan.arguments = arguments(modParam, nick);
        return modParam;
    };

    planFor(ModLinkNames::readable);
    // The comparison is strict: a command line of exactly steamArgumentLimit bytes is already too
    // long. A direct start is not measured at all.
    if (!throughSteam || arguments.steamBytes(plan.arguments) < steamArgumentLimit) {
        return plan;
    }
    // Steam silently ignores a long command line: compact link names may bring it under.
    const std::string compact = planFor(ModLinkNames::compact);
    const std::size_t bytes = arguments.steamBytes(plan.arguments);
    if (bytes < steamArgumentLimit) {
        return plan;
    }
    // A trial with an empty nick shows what to blame: if the line fits without it, the player is
    // told to shorten the nick, otherwise the launch parameters or the mod list. The trial builds
    // its own vector and leaves the plan as it is.
    if (arguments.steamBytes(arguments(compact, "")) < steamArgumentLimit) {
        return nickTooLong(nick, bytes);
    }
    return tooLong(bytes, !plan.mods.empty());
}

Result<std::vector<std::string>> launchArguments(const LaunchPlan& plan,
                                                 const std::vector<LinkOutcome>& outcomes) {
    // Without links, "-mod=" can hold only private folders, which do not depend on any outcome, so
    // the planned arguments are already final.
    if (plan.links.empty()) {
        return plan.arguments;
    }
    // Outcomes are matched to links by index. A link beyond the end of the list counts as not made
    // and has no reason to show.
    auto why = [&](std::size_t i) { return i < outcomes.size() ? outcomes[i].why : std::string(); };
    std::vector<std::string> entries;
    std::optional<std::size_t> firstUnlinked;
    for (std::size_t i = 0; i < plan.links.size(); ++i) {
        const PlannedLink& link = plan.links[i];
        if (i < outcomes.size() && outcomes[i].linked && !link.link.empty()) {
            // The bare folder name is enough because the game starts in the folder that holds the
            // link.
            entries.push_back(pathToUtf8(link.link.filename()));
            continue;
        }
        std::string entry = folderEntry(plan, link);
        if (!usableInModParam(entry)) {
            return linkFailed(plan, link, why(i));
        }
        // Keeps the index of the first mod without a link; later ones do not overwrite it.
        firstUnlinked = firstUnlinked.value_or(i);
        entries.push_back(std::move(entry));
    }
    entries.insert(entries.end(), plan.privateModFolders.begin(), plan.privateModFolders.end());
    std::vector<std::string> arguments = plan.arguments;
    // Safe to index only because plan.links is not empty here, so the planned arguments do contain
    // a "-mod=" entry to overwrite.
    arguments[plan.modArgument] = "-mod=" + joined(entries);
    // The plan fitted with every link made: only the longer folder paths can break the limit.
    if (plan.throughSteam && firstUnlinked) {
        // "-applaunch" and the application id stand before "-mod=".
        if (commandLineBytes(std::span(arguments).subspan(plan.modArgument - 2)) >=
            steamArgumentLimit) {
            // The length comes from all the folder paths together, but the message can name one
            // mod, so it names the first that has no link.
            return linkFailed(plan, plan.links[*firstUnlinked], why(*firstUnlinked));
        }
    }
    return arguments;
}

}  // namespace velmora
