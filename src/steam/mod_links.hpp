#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/records.hpp"
#include "core/result.hpp"

namespace velmora {

// The mods of a server become folders named "@…" in the game folder, each a link to the mod's
// Workshop content folder (a junction on Windows, a symbolic link on Linux).

// The characters A-Z, a-z, 0-9, "-" and "_" of `name`, in order; `id` when none is left.
std::string sanitizeModName(std::string_view name, std::string_view id);

// A mod's ID names one folder inside the Workshop content folder, so it must be a plain folder
// name: not empty, not dots only, valid UTF-8, and without a path separator, a drive colon, a
// control character, a character Windows forbids in file names (< > " | ? *), or ";", which
// separates the entries of "-mod=". Fails with a message that names the mod.
Status checkModId(const ModInfo& mod);
Status checkModIds(const std::vector<ModInfo>& mods);

enum class ModLinkNames {
    readable,  // "@" and the sanitised name
    compact,   // "@" and the ID in base 36 (a short hash of it when it is not a number)
};

// The link name of each mod, in order. Names are unique without regard to letter case, since
// the game under Windows or Proton cannot tell such names apart: a mod whose name another mod
// of the list has taken gets "@" and its ID instead, and an empty name when that is taken too.
// The same ID listed twice keeps one name.
std::vector<std::string> modLinkNames(const std::vector<ModInfo>& mods, ModLinkNames style);

struct ModEntry {
    std::string text;  // the link name, or the target path when no link could be had
    bool linked = false;
};

// One "-mod=" entry per mod whose ID checkModId accepts, in order. The target is the folder
// named by the ID inside `workshopFolder`; the link is its name inside `gameFolder`. An existing
// folder at the link is used whatever it leads to; otherwise the link is made, and when that
// fails the entry is the target path.
std::vector<ModEntry> linkMods(std::string_view gameFolder, std::string_view workshopFolder,
                               const std::vector<ModInfo>& mods,
                               ModLinkNames style = ModLinkNames::readable);

// The value of "-mod=": the entries of linkMods joined with ";"; empty for no mods.
std::string buildModParam(std::string_view gameFolder, std::string_view workshopFolder,
                          const std::vector<ModInfo>& mods,
                          ModLinkNames style = ModLinkNames::readable);

}  // namespace velmora
