#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/records.hpp"

namespace velmora {

// The SteamID64 of an individual account is this base plus its account number, a number of 32
// bits that is never 0: 17 decimal digits from 76561197960265729 to 76561202255233023.
inline constexpr std::uint64_t steamId64Base = 76561197960265728ULL;

// Whether `id` is a SteamID64 of that range, written as its 17 digits.
bool isIndividualSteamId64(std::string_view id);

// The account from config/loginusers.vdf of the Steam folder: among the blocks whose id is an
// individual account's SteamID64, the first one marked "MostRecent" "1", else the first one; its
// avatar from config/avatarcache/<id>.png as a PNG data URL. Never fails: whatever cannot be
// read yields empty fields.
SteamUser getSteamUser();

// The signed-in account's SteamID64 in decimal, from Steam's ActiveUser when that is an account
// number (1 to 2^32 - 1), else from getSteamUser; empty when neither knows one.
std::string currentSteamID64();

}  // namespace velmora
