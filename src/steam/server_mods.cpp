/*
 * Replaces a request's mod list with what the server reports, and finds the server's private mods
 * in the game folder. requestFromServer splits the server's mods by whether they carry an id; the
 * names without one become privateMods, which findPrivateMods can turn into folder names for
 * "-mod=".
 */
#include "steam/server_mods.hpp"

#include <algorithm>

#include "core/utf8.hpp"
#include "platform/file_existence.hpp"
#include "steam/launch_inputs.hpp"

namespace velmora {
namespace {

bool plainFolderName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || toValidUtf8(name) != name) {
        return false;
    }
    // The cast matters: where char is signed, the bytes of non-ASCII letters are negative and
    // would pass for control characters.
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20;
    });
}

}  // namespace

LaunchRequest requestFromServer(LaunchRequest manifest, const ServerRules& rules) {
    std::vector<ModInfo> mods;
    std::vector<std::string> privateMods;
    for (const ModInfo& wanted : rules.Mods) {
        if (wanted.ID.empty()) {
            if (!wanted.Name.empty() && std::find(privateMods.begin(), privateMods.end(),
                                                  wanted.Name) == privateMods.end()) {
                privateMods.push_back(wanted.Name);
            }
            continue;
        }
        ModInfo chosen = wanted;
        const std::string id = canonicalModId(wanted.ID);
        for (const ModInfo& listed : manifest.mods) {
            // Both sides are compared in canonical form, so "0155" matches "155". An invalid id
            // has an empty canonical form and must not match another invalid one. Only the name is
            // taken over; the id stays as the server wrote it.
            if (!id.empty() && canonicalModId(listed.ID) == id && !listed.Name.empty()) {
                chosen.Name = listed.Name;
                break;
            }
        }
        mods.push_back(std::move(chosen));
    }
    manifest.mods = std::move(mods);
    manifest.privateMods = std::move(privateMods);
    manifest.dlc = rules.DLC;
    return manifest;
}

PrivateModFolders findPrivateMods(const std::vector<std::string>& names,
                                  const std::filesystem::path& gameFolder) {
    PrivateModFolders found;
    for (const std::string& name : names) {
        if (plainFolderName(name) && platform::dirExists(gameFolder / pathFromUtf8("@" + name))) {
            found.folders.push_back("@" + name);
        } else if (plainFolderName(name) && platform::dirExists(gameFolder / pathFromUtf8(name))) {
            found.folders.push_back(name);
        } else {
            // One missing mod discards the folders found so far, so the result holds either a
            // folder for every name or the first missing name.
            return {{}, name};
        }
    }
    return found;
}

}  // namespace velmora
