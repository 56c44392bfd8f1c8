#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/records.hpp"
#include "steam/launch_plan.hpp"

namespace velmora {

// The launch as the server itself asks for it, from the request the manifest made and what the
// server answered to GetServerRules: the server's Workshop mods in its own order, each under the
// manifest's name where the ids match (the server's otherwise); its mods that are on no Workshop
// (private ones, by name) and its DLC. Whatever else the request holds stays.
LaunchRequest requestFromServer(LaunchRequest manifest, const ServerRules& rules);

// Where the game folder holds the private mods `names`: the folder of each, as "-mod=" names it
// (@NAME where the folder holds that, else NAME), or the first one it holds under neither. A
// name that is not one plain folder name (a separator, "." or "..") is never looked up and
// counts as missing.
struct PrivateModFolders {
    std::vector<std::string> folders;
    std::optional<std::string> missing;
};
PrivateModFolders findPrivateMods(const std::vector<std::string>& names,
                                  const std::filesystem::path& gameFolder);

}  // namespace velmora
