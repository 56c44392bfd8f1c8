#pragma once

// The binary message a DayZ server packs into its A2S_RULES reply, which names the Workshop mods
// and the DLC a player needs on it. The message is escaped so that it holds no 00 or FF byte
// (01 01 stands for 01, 01 02 for 00, 01 03 for FF), cut into chunks and sent as the values of
// rules whose key is two bytes: the chunk's index from 1, then the number of chunks.
//
// The message, every number little-endian, every text as a length byte and that many bytes:
//   version (1 or 2), a flags byte, DLC flags (16 bits) and one 32-bit hash per set flag,
//   the number of mods (a byte) and per mod: a 32-bit hash, a byte whose low four bits give the
//   length of the Workshop id that follows (bit 4 marks a DLC entry in version 1), the name;
//   the number of signatures (a byte) and each signature's name; in version 2 the description.

#include <string>
#include <string_view>
#include <vector>

#include "community/a2s/rules_reply.hpp"
#include "core/records.hpp"
#include "core/result.hpp"

namespace velmora {

inline constexpr std::string_view noModListText = "сервер не сообщил список модов";
// Followed by ": " and what is wrong.
inline constexpr std::string_view damagedModListText = "список модов сервера повреждён";
// Followed by the version number.
inline constexpr std::string_view unknownModListVersionText =
    "список модов сервера неизвестной версии ";

// The chunks among the rules, joined in index order. Rules with other keys are the server's
// plain rules and are passed over. Chunks that disagree on their count, an index given twice or
// an index missing make the message unusable.
Result<std::string> joinModListChunks(const std::vector<A2SRule>& rules);

// Undoes the escaping in one pass from left to right, so that the bytes an escape pair yields
// never form a pair with the next ones. A 01 byte followed by anything else, or last, makes the
// message unusable.
Result<std::string> unescapeModList(std::string_view escaped);

// Reads the unescaped message. Every length is checked against what is left: a cut or lying
// message fails, naming the field that runs past the end. Mods keep the server's order; of two
// with the same Workshop id the first is kept, and a mod off the Workshop (id 0) is listed by
// its name, with an empty id, once per name. DLC come by name: the flags 0x1 Livonia and 0x2
// Frostline, any other flag as "DLC 0x…"; a version 1 DLC entry by its app id, else its name.
// Bytes after the last field are ignored.
Result<ServerRules> decodeModList(std::string_view message);

// A whole rules reply read, joined, unescaped and decoded.
Result<ServerRules> readServerRules(std::string_view rulesReply);

}  // namespace velmora
