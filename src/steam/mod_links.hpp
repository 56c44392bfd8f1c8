#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.hpp"
#include "platform/directory_link.hpp"

namespace velmora {

// The mods of a server become folders named "@…" in the game folder, each a link to the mod's
// Workshop content folder (a junction on Windows, a symbolic link on Linux). Every community's
// launcher shares the one game folder, so a name says nothing of where a link there leads.

// The characters A-Z, a-z, 0-9, "-" and "_" of `name`, in order; `id` when none is left.
std::string sanitizeModName(std::string_view name, std::string_view id);

enum class ModLinkNames {
    readable,  // "@" and the sanitised name
    compact,   // "@" and the Workshop number in base 36
};

// The link name of each mod of a checked list (distinct Workshop numbers, see checkedMods), in
// order. Names are unique without regard to letter case, since the game under Windows or
// Proton cannot tell such names apart: a mod whose name another mod of the list has taken gets
// "@" and its id instead, and an empty name when that is taken too.
std::vector<std::string> modLinkNames(const std::vector<ModInfo>& mods, ModLinkNames style);

// What a launch does about what stands at a mod's link name: a link that leads to this mod's
// folder is used; any other link (to another mod, to anywhere else, to nothing, in a loop) is
// replaced; a free name gets a new link; a real folder or a file is left alone, and the mod is
// named by its Workshop folder instead.
enum class LinkAction { reuse, replace, make, leaveAlone };
LinkAction linkActionFor(platform::LinkSlot slot);

struct LinkOutcome {
    bool linked = false;
    std::string why;  // when not linked: the system's text, or what stands in the link's place
};

// Has `link` lead to the mod folder `target` as linkActionFor says. Another launch may link the
// same mod at the same moment; a link it made first counts.
LinkOutcome linkModFolder(const std::filesystem::path& link, const std::filesystem::path& target);

}  // namespace velmora
