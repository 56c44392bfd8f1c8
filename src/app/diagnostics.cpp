/*
 * Builds the text of facts that a player copies for an admin, one labelled line per fact. Setting
 * values go through shown, which marks an empty one, and lookups go through found, which turns a
 * failure into a reason on the same line. The Proton line appears only when the game was found and
 * protonVersion returned something.
 */
#include "app/diagnostics.hpp"

#include "core/log.hpp"
#include "core/utf8.hpp"
#include "platform/read_regular_file.hpp"

namespace velmora {
namespace {

std::string shown(std::string_view text) {
    return text.empty() ? std::string("(пусто)") : loggedText(text);
}

// With the failure that MachineFacts starts with, the Steam line reads "Steam: не найден (не
// искали)".
std::string found(const Result<std::filesystem::path>& path, std::string_view missing) {
    if (!path) {
        return std::string(missing) + " (" + loggedText(path.error()) + ")";
    }
    return loggedText(pathToUtf8(*path));
}

}  // namespace

std::string diagnosticsText(const MachineFacts& machine, const Config& settings,
                            const std::vector<std::string>& logLines) {
    std::string text = "Лаунчер: " + shown(machine.launcherVersion) + "\n";
    text += "Система: " + shown(machine.system) + "\n";
    text += "Steam: " + found(machine.steamFolder, "не найден") + "\n";
    text += "DayZ: " + found(machine.game, "не найдена") + "\n";
    if (machine.game) {
        if (std::string proton = protonVersion(*machine.game); !proton.empty()) {
            text += "Proton: " + loggedText(proton) + "\n";
        }
    }
    text += "Ник: " + shown(settings.Nick) + "\n";
    text += "Путь к игре в настройках: " + shown(settings.GamePath) + "\n";
    text += "Доп. параметры запуска: " + shown(settings.Params) + "\n";
    text += "Журнал (последние строки):\n";
    for (const std::string& line : logLines) {
        text += loggedText(line) + "\n";
    }
    return text;
}

// Expects the path of the game's executable: from steamapps/common/DayZ/game.exe the three parents
// are DayZ, common and steamapps, next to whose common folder compatdata lies.
std::string protonVersion(const std::filesystem::path& game) {
    const std::filesystem::path steamapps = game.parent_path().parent_path().parent_path();
    Result<std::string> version =
        platform::readRegularFile(steamapps / "compatdata" / "221100" / "version", 256);
    if (!version) {
        return {};
    }
    // Without a line end find_first_of gives npos, and substr then keeps the whole text.
    return version->substr(0, version->find_first_of("\r\n"));
}

}  // namespace velmora
