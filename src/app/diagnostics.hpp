#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/records.hpp"
#include "core/result.hpp"

namespace velmora {

// What "Скопировать сведения" hands a player to paste where an admin helps: the launcher, the
// machine, the settings and the end of the log. Only the settings the page shows (nick, game
// path, parameters) are in it; nothing the launcher keeps secret ever is.

// What the launcher finds out about this machine at the moment of the copy.
struct MachineFacts {
    std::string launcherVersion;
    std::string system;
    Result<std::filesystem::path> steamFolder = Failure{"не искали"};
    Result<std::filesystem::path> game = Failure{"не искали"};
};

// The text, one fact a line, the log's lines last. Outside text (paths, parameters, the reasons
// of failures) is kept to its line as the log keeps it.
std::string diagnosticsText(const MachineFacts& machine, const Config& settings,
                            const std::vector<std::string>& logLines);

// The Proton version that last ran the game, as Steam's prefix of the game records it beside
// the game's library (steamapps/compatdata/221100/version); empty when there is none.
std::string protonVersion(const std::filesystem::path& game);

}  // namespace velmora
