/*
 * Chooses a folder name for each mod and makes that name lead to the mod's Workshop folder.
 * modLinkNames works on the list alone and settles clashes within it; linkModFolder then inspects
 * what stands at one such name on disk, lets linkActionFor decide, and reports success or a
 * reason. A failed link is returned as an outcome, so the caller can still name the mod by another
 * path.
 */
#include "steam/mod_links.hpp"

#include <charconv>
#include <cstdint>
#include <unordered_map>

#include "core/text.hpp"

namespace velmora {
namespace {

// Digits are put in front as they are found: 36 gives "10" and 1295 gives "zz". The loop runs at
// least once, so 0 gives "0", not an empty name.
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
    // Relies on an id already checked as a decimal number. One that does not parse would leave 0
    // here, and all such mods would ask for the same name.
    std::uint64_t number = 0;
    std::from_chars(id.data(), id.data() + id.size(), number);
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
            // try_emplace leaves an earlier owner in place. Given id 11 named "33", id 22 named
            // "x" and id 33 named "X", the first two get "@33" and "@x"; the third finds both "@x"
            // and its own "@33" taken and gets an empty name.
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

LinkAction linkActionFor(platform::LinkSlot slot) {
    switch (slot) {
        case platform::LinkSlot::nothing:
            return LinkAction::make;
        case platform::LinkSlot::linkToTarget:
            return LinkAction::reuse;
        case platform::LinkSlot::linkElsewhere:
            return LinkAction::replace;
        case platform::LinkSlot::folder:
        case platform::LinkSlot::other:
            break;
    }
    return LinkAction::leaveAlone;
}

LinkOutcome linkModFolder(const std::filesystem::path& link, const std::filesystem::path& target) {
    Status done;
    switch (linkActionFor(platform::inspectLinkSlot(link, target))) {
        case LinkAction::reuse:
            return {true, {}};
        case LinkAction::make:
            done = platform::makeDirectoryLink(link, target);
            break;
        case LinkAction::replace:
            done = platform::replaceDirectoryLink(link, target);
            break;
        case LinkAction::leaveAlone:
            return {false, "это имя уже занято папкой или файлом"};
    }
    // After a failure the slot is inspected once more, and a link that now leads to the target
    // counts as success whoever made it.
    if (done || platform::inspectLinkSlot(link, target) == platform::LinkSlot::linkToTarget) {
        return {true, {}};
    }
    return {false, done.error()};
}

}  // namespace velmora
