/*
 * Checks a launch's host, port, nick and mod ids, and words the refusals shown to the player. The
 * host, port and nick checks only accept or refuse, while checkedMods also rewrites ids to one
 * canonical spelling and drops repeats. Text quoted in a refusal goes through shownInMessage,
 * because it has just failed a check and may hold anything.
 */
#include "steam/launch_inputs.hpp"

#include <algorithm>
#include <unordered_set>

#include "core/mod.hpp"
#include "core/text.hpp"
#include "core/utf8.hpp"

namespace velmora {
namespace {

bool isDnsName(std::string_view host) {
    if (host.empty() || host.size() > 253) {
        return false;
    }
    std::size_t start = 0;
    // `<=` gives the text after a last dot its own round: "host." ends in an empty label and is
    // refused. The final label sets `start` to size + 1, which ends the loop.
    while (start <= host.size()) {
        std::size_t end = std::min(host.find('.', start), host.size());
        std::string_view label = host.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-' ||
            !std::all_of(label.begin(), label.end(),
                         [](char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '-'; })) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool isIpv4Address(std::string_view text) {
    int parts = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = std::min(text.find('.', start), text.size());
        std::string_view part = text.substr(start, end - start);
        // The order matters: length and digits are checked before std::stoi, which therefore
        // cannot throw. "0" is accepted, but "01" is refused for its leading zero.
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), isAsciiDigit) ||
            (part.size() > 1 && part.front() == '0') || std::stoi(std::string(part)) > 255) {
            return false;
        }
        ++parts;
        start = end + 1;
    }
    return parts == 4;
}

// RFC 4291 text: eight groups of one to four hexadecimal digits, one run of zero groups
// written "::", and the last two groups optionally written as an IPv4 address. No zone.
bool isIpv6Address(std::string_view text) {
    std::size_t elided = text.find("::");
    // Searching from one character further on also catches ":::", whose second "::" overlaps the
    // first.
    if (elided != std::string_view::npos && text.find("::", elided + 1) != std::string_view::npos) {
        return false;
    }
    // Counts the 16-bit groups in one side of the address: 0 for an empty side, -1 for a malformed
    // one. A closing IPv4 address counts as two groups, being 32 bits long.
    auto groups = [](std::string_view part, bool mayEndInIpv4) -> int {
        if (part.empty()) {
            return 0;
        }
        int count = 0;
        std::size_t start = 0;
        while (start <= part.size()) {
            std::size_t end = std::min(part.find(':', start), part.size());
            std::string_view group = part.substr(start, end - start);
            if (end == part.size() && mayEndInIpv4 && group.find('.') != std::string_view::npos) {
                return isIpv4Address(group) ? count + 2 : -1;
            }
            if (group.empty() || group.size() > 4 ||
                !std::all_of(group.begin(), group.end(), isAsciiHexDigit)) {
                return -1;
            }
            ++count;
            start = end + 1;
        }
        return count;
    };
    if (elided == std::string_view::npos) {
        return groups(text, true) == 8;
    }
    // An IPv4 ending is allowed only after the "::", because it must close the whole address.
    int before = groups(text.substr(0, elided), false);
    int after = groups(text.substr(elided + 2), true);
    return before >= 0 && after >= 0 && before + after <= 7;
}

// Works byte by byte on ASCII, so a Cyrillic letter in UTF-8 is refused at its first byte.
bool isNickCharacter(char c) {
    return isAsciiLetter(c) || isAsciiDigit(c) ||
           std::string_view(" _-[].").find(c) != std::string_view::npos;
}

}  // namespace

std::string shownInMessage(std::string_view text) {
    constexpr std::size_t mostCharacters = 64;
    const std::string valid = toValidUtf8(text);
    std::string shown;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < valid.size(); ++characters) {
        // Tested only while text remains, so exactly 64 characters are shown whole and a 65th
        // brings the ellipsis.
        if (characters == mostCharacters) {
            return shown + "…";
        }
        // At least one byte is taken each round, so the loop always advances; whole sequences are
        // copied, so no character is cut in half.
        const std::size_t length = std::max<std::size_t>(utf8SequenceLength(valid, at), 1);
        const auto c = static_cast<unsigned char>(valid[at]);
        // Control characters become "?", which keeps a line break in the input from splitting the
        // message.
        if (length == 1 && (c < 0x20 || c == 0x7F)) {
            shown += '?';
        } else {
            shown.append(valid, at, length);
        }
        at += length;
    }
    return shown;
}

Status checkHost(std::string_view host) {
    if (isDnsName(host) || isIpv6Address(host)) {
        return {};
    }
    return Failure{"Адрес сервера «" + shownInMessage(host) +
                       "» не подходит: нужен IPv4- или IPv6-адрес или имя хоста из латинских "
                       "букв, цифр, «-» и «.»",
                   ErrorKind::invalidInput};
}

Status checkPort(std::int64_t port) {
    if (port >= 1 && port <= 65535) {
        return {};
    }
    return Failure{
        "Порт сервера " + std::to_string(port) + " не подходит: нужно число от 1 до 65535",
        ErrorKind::invalidInput};
}

// An empty nick passes. The word check applies only through Steam: "Ivan -x" is accepted for a
// direct start but refused there, because "-x" begins a later word.
Status checkNick(std::string_view nick, bool throughSteam) {
    if (!std::all_of(nick.begin(), nick.end(), isNickCharacter)) {
        return Failure{"Ник «" + shownInMessage(nick) +
                           "» не подходит: в нём могут быть только латинские буквы, цифры, "
                           "пробел и знаки _ - [ ] .",
                       ErrorKind::invalidInput};
    }
    if (!throughSteam) {
        return {};
    }
    for (std::size_t start = 0; start < nick.size();) {
        std::size_t end = std::min(nick.find(' ', start), nick.size());
        std::string_view word = nick.substr(start, end - start);
        // The first word follows "-name=" and is never read alone.
        if (start != 0 && word.starts_with('-')) {
            return Failure{"Ник «" + shownInMessage(nick) + "» не подходит: Steam передаст игре «" +
                               shownInMessage(word) +
                               "» как отдельный параметр запуска. Уберите «-» в начале слова",
                           ErrorKind::invalidInput};
        }
        start = end + 1;
    }
    return {};
}

// Gives an empty string for an id that toMod does not accept, and callers must test for that.
// Printing the parsed number gives equal ids equal text, which the duplicate check in checkedMods
// relies on.
std::string canonicalModId(std::string_view id) {
    std::optional<mod> item = toMod(ModInfo{std::string(id), {}});
    return item ? std::to_string(item->id) : std::string();
}

Result<std::vector<ModInfo>> checkedMods(const std::vector<ModInfo>& mods) {
    std::vector<ModInfo> checked;
    std::unordered_set<std::string> seen;
    for (const ModInfo& mod : mods) {
        std::string id = canonicalModId(mod.ID);
        if (id.empty()) {
            return Failure{"Мод «" + shownInMessage(mod.Name.empty() ? mod.ID : mod.Name) +
                               "» нельзя подключить: его идентификатор «" + shownInMessage(mod.ID) +
                               "» — не номер мода в Steam Workshop",
                           ErrorKind::invalidInput};
        }
        // The first mention of an id keeps its place and name; later ones are dropped. The set
        // stores its own copy, so `id` can still be moved into the result.
        if (seen.insert(id).second) {
            checked.push_back({std::move(id), mod.Name});
        }
    }
    return checked;
}

}  // namespace velmora
