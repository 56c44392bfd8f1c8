#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.hpp"
#include "core/result.hpp"

namespace velmora {

// What the page and the community's manifest hand a launch, checked before anything is
// downloaded, linked or started. Linux Steam is known to split the arguments of `-applaunch` at
// blanks, so every value that reaches the game's command line must stay one argument there:
// only a broken or hostile manifest sends a host, port or mod id that fails these checks, and
// each failure names the field in Russian. The player's own launch parameters are theirs and
// are not checked.

// An IPv4 or IPv6 address, or a DNS name: labels of Latin letters, digits and "-" (neither
// first nor last), 1 to 63 characters each, separated by single dots, at most 253 in all.
Status checkHost(std::string_view host);

// 1 to 65535.
Status checkPort(std::int64_t port);

// Latin letters, digits, the blank, "_", "-", "[", "]" and "." (the page's nick alphabet; a blank
// is part of nicks such as "[VLM] Ranger"). Where Steam starts the game and may split at
// blanks, no word of the nick may begin with "-", or Steam would read it as a parameter of its
// own.
Status checkNick(std::string_view nick, bool throughSteam);

// The Workshop number of a mod id: decimal digits only, unsigned 64-bit, in its canonical form
// (no leading zeros: "01559212036" is the item 1559212036). Empty for anything else.
std::string canonicalModId(std::string_view id);

// The server's mods as the launch uses them: each id in its canonical form, and an id listed
// again dropped (the first keeps its name). Fails, naming the mod, on the first id that is no
// Workshop number.
Result<std::vector<ModInfo>> checkedMods(const std::vector<ModInfo>& mods);

// Outside text as a message may show it: valid UTF-8, a control character shown as "?", and
// cut with "…" after 64 characters.
std::string shownInMessage(std::string_view text);

}  // namespace velmora
