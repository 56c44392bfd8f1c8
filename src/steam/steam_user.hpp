#pragma once

#include <cstdint>
#include <string>

#include "core/records.hpp"

namespace velmora {

// The SteamID64 of an account is this base plus its account number.
inline constexpr std::uint64_t steamId64Base = 76561197960265728ULL;

// The account from config/loginusers.vdf of the Steam folder: the first block marked
// "MostRecent" "1", else the first block; its avatar from config/avatarcache/<id>.png as a PNG
// data URL. Never fails: whatever cannot be read yields empty fields.
SteamUser getSteamUser();

// The signed-in account's SteamID64 in decimal, from Steam's ActiveUser when it is known and
// not 0 (unsigned 64-bit addition), else from getSteamUser; empty when neither knows one.
std::string currentSteamID64();

}  // namespace velmora
