#include "steam/mod_links.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <unordered_map>

#include "core/text.hpp"
#include "core/utf8.hpp"
#include "platform/directory_link.hpp"
#include "platform/file_existence.hpp"
#include "steam/game_install.hpp"

namespace velmora {
namespace {

// Outside text inside a message that may reach a terminal: no control characters.
std::string printable(std::string_view text) {
    std::string shown = toValidUtf8(text);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    return shown;
}

bool isPlainFolderName(std::string_view id) {
    if (id.empty() || std::all_of(id.begin(), id.end(), [](char c) { return c == '.'; }) ||
        toValidUtf8(id) != id) {
        return false;
    }
    return std::none_of(id.begin(), id.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 ||
               std::string_view("<>:\"/\\|?*;").find(c) != std::string_view::npos;
    });
}

std::string base36(std::uint64_t number) {
    constexpr std::string_view digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string text;
    do {
        text.insert(text.begin(), digits[number % 36]);
        number /= 36;
    } while (number != 0);
    return text;
}

// Lower-case base 36 keeps the name unique whatever the file system's letter case rules.
std::string compactName(std::string_view id) {
    std::uint64_t number = 0;
    auto [stop, error] = std::from_chars(id.data(), id.data() + id.size(), number);
    if (error != std::errc{} || stop != id.data() + id.size()) {
        number = 14695981039346656037ULL;  // FNV-1a
        for (char c : id) {
            number = (number ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        }
    }
    return base36(number);
}

}  // namespace

std::string sanitizeModName(std::string_view name, std::string_view id) {
    std::string kept;
    for (char c : name) {
        if (isAsciiLetter(c) || isAsciiDigit(c) || c == '-' || c == '_') {
            kept += c;
        }
    }
    return kept.empty() ? std::string(id) : kept;
}

Status checkModId(const ModInfo& mod) {
    if (isPlainFolderName(mod.ID)) {
        return {};
    }
    return Failure{"Мод «" + printable(mod.Name.empty() ? mod.ID : mod.Name) +
                       "» нельзя подключить: его идентификатор «" + printable(mod.ID) +
                       "» не может быть именем папки",
                   ErrorKind::invalidInput};
}

Status checkModIds(const std::vector<ModInfo>& mods) {
    for (const ModInfo& mod : mods) {
        if (Status usable = checkModId(mod); !usable) {
            return usable;
        }
    }
    return {};
}

std::vector<std::string> modLinkNames(const std::vector<ModInfo>& mods, ModLinkNames style) {
    std::unordered_map<std::string, std::string> takenBy;  // lower-case name -> ID
    std::vector<std::string> names;
    names.reserve(mods.size());
    for (const ModInfo& mod : mods) {
        // Built by appending: GCC 12 at -O3 reports a false -Wrestrict for "@" + a temporary.
        std::string preferred(1, '@');
        preferred += style == ModLinkNames::readable ? sanitizeModName(mod.Name, mod.ID)
                                                     : compactName(mod.ID);
        std::string byId(1, '@');
        byId += mod.ID;
        std::string chosen;
        for (const std::string& candidate : {preferred, byId}) {
            auto [owner, added] = takenBy.try_emplace(asciiLower(candidate), mod.ID);
            if (added || owner->second == mod.ID) {
                chosen = candidate;
                break;
            }
        }
        names.push_back(std::move(chosen));
    }
    return names;
}

std::vector<ModEntry> linkMods(std::string_view gameFolder, std::string_view workshopFolder,
                               const std::vector<ModInfo>& mods, ModLinkNames style) {
    std::vector<std::string> names = modLinkNames(mods, style);
    std::vector<ModEntry> entries;
    for (std::size_t i = 0; i < mods.size(); ++i) {
        if (!isPlainFolderName(mods[i].ID)) {
            continue;
        }
        std::string target = joinPath(workshopFolder, {mods[i].ID});
        if (!names[i].empty()) {
            std::filesystem::path link = pathFromUtf8(joinPath(gameFolder, {names[i]}));
            // A launch running beside this one may make the same link first.
            if (platform::dirExists(link) ||
                platform::makeDirectoryLink(link, pathFromUtf8(target)) ||
                platform::dirExists(link)) {
                entries.push_back({names[i], true});
                continue;
            }
        }
        entries.push_back({std::move(target), false});
    }
    return entries;
}

std::string buildModParam(std::string_view gameFolder, std::string_view workshopFolder,
                          const std::vector<ModInfo>& mods, ModLinkNames style) {
    std::string param;
    const char* separator = "";
    for (const ModEntry& entry : linkMods(gameFolder, workshopFolder, mods, style)) {
        param += separator + entry.text;
        separator = ";";
    }
    return param;
}

}  // namespace velmora
