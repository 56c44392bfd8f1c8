/*
 * Turns a server's rules reply into the mods, DLC and description it asks for. readServerRules
 * drives the path: the parsed rules are joined into one escaped text, the text is unescaped, and
 * the resulting message is decoded field by field. The order is fixed, because an escape pair may
 * be split between two chunks and the lengths in the message count unescaped bytes. The first
 * stage that fails ends the work, and its failure goes to the caller unchanged.
 */
#include "community/a2s/server_mod_list.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>

#include "community/a2s/byte_reader.hpp"

namespace velmora {
namespace {

constexpr std::size_t chunkKeySize = 2;
constexpr char escapeByte = '\x01';
constexpr std::size_t dlcFlagCount = 16;
constexpr std::uint8_t idLengthMask = 0x0F;
constexpr std::uint8_t dlcEntryFlag = 0x10;
constexpr std::size_t longestId = 8;

// One DLC under both of its identities: the bit in the message's DLC flags and the app id in a
// version 1 entry. Both lead to the same name, which lets addDlc recognise a DLC announced both
// ways.
struct KnownDlc {
    std::uint16_t flag;
    std::uint64_t appId;
    std::string_view name;
};
constexpr KnownDlc knownDlc[] = {{0x1, 1151700, "Livonia"}, {0x2, 2968040, "Frostline"}};

Failure damaged(std::string_view what) {
    return Failure{std::string(damagedModListText) + ": " + std::string(what), ErrorKind::protocol};
}

Failure cutAt(std::string_view field) {
    return damaged("сообщение обрывается в поле «" + std::string(field) + "»");
}

// Builds the digits from the lowest up, putting each in front of the last: 0x1f gives "f", then
// "1f". The loop body runs before the test, so zero gives "0x0" and not a bare "0x".
std::string hexNumber(std::uint64_t value) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text;
    do {
        text.insert(text.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return "0x" + text;
}

std::string dlcOfFlag(std::uint16_t flag) {
    for (const KnownDlc& dlc : knownDlc) {
        if (dlc.flag == flag) {
            return std::string(dlc.name);
        }
    }
    return "DLC " + hexNumber(flag);
}

// The table goes before the name the server sent, so a known DLC reads the same here as when it
// came by flag. An unknown one keeps the server's name, or becomes "DLC 42" for id 42 when that
// name is empty.
std::string dlcOfEntry(std::uint64_t appId, std::string_view name) {
    for (const KnownDlc& dlc : knownDlc) {
        if (dlc.appId == appId) {
            return std::string(dlc.name);
        }
    }
    return name.empty() ? "DLC " + std::to_string(appId) : std::string(name);
}

// Compares by name, not by flag or id, since the two sources share nothing else. The list keeps
// the order of first mention.
void addDlc(ServerRules& rules, std::string name) {
    if (std::find(rules.DLC.begin(), rules.DLC.end(), name) == rules.DLC.end()) {
        rules.DLC.push_back(std::move(name));
    }
}

}  // namespace

Result<std::string> joinModListChunks(const std::vector<A2SRule>& rules) {
    std::optional<std::size_t> count;
    std::vector<std::optional<std::string_view>> chunks;
    for (const A2SRule& rule : rules) {
        if (rule.key.size() != chunkKeySize) {
            continue;
        }
        // char may be signed, so the cast keeps a byte such as 0x80 at 128 instead of a negative
        // number.
        const auto index = static_cast<std::uint8_t>(rule.key[0]);
        const auto total = static_cast<std::uint8_t>(rule.key[1]);
        // Chunk indexes run from 1 to the total. A total of 0 is dropped here too, as every index
        // from 1 up exceeds it.
        if (index == 0 || index > total) {
            continue;
        }
        // The first chunk found fixes the count that all later ones must repeat.
        if (!count) {
            count = total;
            chunks.resize(total);
        }
        // The count is compared first: once it agrees, index - 1 lies inside `chunks`, and only
        // then may the slot be looked at. A filled slot means the index came twice.
        if (total != *count || chunks[index - 1]) {
            return damaged("части не сходятся");
        }
        // Chunks may arrive in any order. The slot holds a view into the caller's rules, and the
        // bytes are copied only when joining.
        chunks[index - 1] = rule.value;
    }
    if (!count) {
        return Failure{std::string(noModListText), ErrorKind::protocol};
    }
    std::string joined;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        // With chunks 1 and 3 of 3 present, the slot at i = 1 is empty and the failure names part
        // 2 of 3.
        if (!chunks[i]) {
            return damaged("нет части " + std::to_string(i + 1) + " из " +
                           std::to_string(chunks.size()));
        }
        joined.append(*chunks[i]);
    }
    return joined;
}

Result<std::string> unescapeModList(std::string_view escaped) {
    std::string message;
    message.reserve(escaped.size());
    for (std::size_t at = 0; at < escaped.size(); ++at) {
        if (escaped[at] != escapeByte) {
            message.push_back(escaped[at]);
            continue;
        }
        // Must come before ++at below, which would otherwise step past the end on a trailing 01.
        if (at + 1 == escaped.size()) {
            return damaged("неверная экранирующая пара");
        }
        // ++at consumes the second byte of the pair, so the loop resumes after it. 01 01 02
        // therefore yields 01 02: the first two bytes give 01, and the 02 is then an ordinary
        // byte.
        switch (escaped[++at]) {
            case '\x01':
                message.push_back('\x01');
                break;
            case '\x02':
                message.push_back('\x00');
                break;
            case '\x03':
                message.push_back('\xFF');
                break;
            default:
                return damaged("неверная экранирующая пара");
        }
    }
    return message;
}

Result<ServerRules> decodeModList(std::string_view message) {
    ByteReader reader(message);
    std::uint8_t version = 0;
    if (!reader.byte(version)) {
        return cutAt("версия");
    }
    if (version != 1 && version != 2) {
        return Failure{std::string(unknownModListVersionText) + std::to_string(version),
                       ErrorKind::protocol};
    }
    if (!reader.skip(1)) {
        return cutAt("флаги");
    }
    std::uint64_t dlcFlags = 0;
    if (!reader.little(2, dlcFlags)) {
        return cutAt("флаги DLC");
    }

    ServerRules rules;
    // Each set bit has its own 4-byte hash, which must be skipped even though it is not used, or
    // the mod count would be read from the middle of one. Flags 0x5 skip 8 bytes and list
    // "Livonia" and "DLC 0x4".
    for (std::size_t bit = 0; bit < dlcFlagCount; ++bit) {
        const auto flag = static_cast<std::uint16_t>(1u << bit);
        if ((dlcFlags & flag) == 0) {
            continue;
        }
        if (!reader.skip(4)) {
            return cutAt("хеш DLC");
        }
        addDlc(rules, dlcOfFlag(flag));
    }

    std::uint8_t modCount = 0;
    if (!reader.byte(modCount)) {
        return cutAt("число модов");
    }
    std::set<std::uint64_t> seenIds;
    std::set<std::string_view> seenNames;
    for (std::size_t i = 0; i < modCount; ++i) {
        std::uint8_t idInfo = 0;
        if (!reader.skip(4)) {
            return cutAt("хеш мода");
        }
        if (!reader.byte(idInfo)) {
            return cutAt("длина id мода");
        }
        // An idInfo of 0x14 means a 4-byte id with the DLC mark set.
        const std::size_t idLength = idInfo & idLengthMask;
        // Four bits can state up to 15, but the id is collected in 64 bits.
        if (idLength > longestId) {
            return damaged("id мода длиннее " + std::to_string(longestId) + " байт");
        }
        std::uint64_t id = 0;
        if (!reader.little(idLength, id)) {
            return cutAt("id мода");
        }
        std::string_view name;
        if (!reader.counted(name)) {
            return cutAt("имя мода");
        }
        if (version == 1 && (idInfo & dlcEntryFlag) != 0) {
            // Version 2 gives bit 4 no meaning here, so its entries all count as mods.
            // insert().second is true just for the first occurrence. Mods with id 0 are told apart
            // by name, because sharing one id would leave only the first of them.
            addDlc(rules, dlcOfEntry(id, name));
        } else if (id == 0 ? seenNames.insert(name).second : seenIds.insert(id).second) {
            rules.Mods.push_back({id == 0 ? std::string() : std::to_string(id), std::string(name)});
        }
    }

    std::uint8_t signatureCount = 0;
    if (!reader.byte(signatureCount)) {
        return cutAt("число подписей");
    }
    // Signatures are read to get past them: the description begins after the last one, and a cut
    // among them must still fail.
    for (std::size_t i = 0; i < signatureCount; ++i) {
        std::string_view signature;
        if (!reader.counted(signature)) {
            return cutAt("подпись");
        }
    }
    if (version == 2) {
        std::string_view description;
        if (!reader.counted(description)) {
            return cutAt("описание");
        }
        rules.Description = std::string(description);
    }
    return rules;
}

Result<ServerRules> readServerRules(std::string_view rulesReply) {
    Result<std::vector<A2SRule>> rules = parseA2SRules(rulesReply);
    if (!rules) {
        return rules.failure();
    }
    Result<std::string> escaped = joinModListChunks(*rules);
    if (!escaped) {
        return escaped.failure();
    }
    Result<std::string> message = unescapeModList(*escaped);
    if (!message) {
        return message.failure();
    }
    // The decoded rules own copies of their texts, so `message` may go away on return.
    return decodeModList(*message);
}

}  // namespace velmora
