/*
 * Finds which Steam account is in use and what to show for it. getSteamUser reads the accounts
 * from loginusers.vdf, picks one and adds its cached avatar; currentSteamID64 asks the platform
 * for the active user first and falls back to that file. Failures give empty fields, not errors.
 */
#include "steam/steam_user.hpp"

#include <algorithm>
#include <limits>
#include <span>

#include "core/text.hpp"
#include "platform/read_regular_file.hpp"
#include "platform/steam_client.hpp"
#include "steam/game_install.hpp"
#include "steam/vdf_patterns.hpp"

namespace velmora {
namespace {

// Steam caches avatars of 184 pixels square, a few kilobytes; a file far larger is not one.
constexpr std::size_t avatarLimit = 4 * 1024 * 1024;

// The account number within a SteamID64 is 32 bits wide, which bounds both the ids read from the
// file and the active user's number.
constexpr std::uint64_t largestAccountNumber = std::numeric_limits<std::uint32_t>::max();

std::string avatarDataUrl(const std::filesystem::path& steamFolder, const std::string& steamId) {
    Result<std::string> picture = platform::readRegularFile(
        steamFolder / "config" / "avatarcache" / (steamId + ".png"), avatarLimit);
    // A missing or empty picture only leaves the avatar empty; the rest of the user is still
    // returned.
    if (!picture || picture->empty()) {
        return {};
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(picture->data());
    return "data:image/png;base64," + base64Encode(std::span(bytes, picture->size()));
}

}  // namespace

bool isIndividualSteamId64(std::string_view id) {
    if (id.size() != 17 || !std::all_of(id.begin(), id.end(), isAsciiDigit)) {
        return false;
    }
    std::uint64_t number = 0;
    for (char digit : id) {
        // Cannot overflow: 17 decimal digits stay below 10^17, well within 64 bits.
        number = number * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    // The first comparison rules out account number 0 and also keeps the unsigned subtraction from
    // wrapping round.
    return number > steamId64Base && number - steamId64Base <= largestAccountNumber;
}

SteamUser getSteamUser() {
    Result<std::filesystem::path> steam = steamPath();
    if (!steam) {
        return {};
    }
    Result<std::string> text =
        platform::readRegularFile(*steam / "config" / "loginusers.vdf", steamFileLimit);
    if (!text) {
        return {};
    }
    std::vector<AccountBlock> blocks = accountBlockPattern.findAll(*text);
    // A block keyed by anything but an individual account's id names no account.
    std::erase_if(blocks,
                  [](const AccountBlock& block) { return !isIndividualSteamId64(block.id); });
    if (blocks.empty()) {
        return {};
    }
    // The first account stands unless a block is marked "MostRecent". The pointer leads into
    // blocks, so the vector must not change from here on.
    const AccountBlock* account = &blocks.front();
    for (const AccountBlock& block : blocks) {
        if (vdfField(block.body, "MostRecent") == "1") {
            account = &block;
            break;
        }
    }
    SteamUser user;
    user.SteamID = std::string(account->id);
    user.Nick = vdfField(account->body, "PersonaName");
    user.Avatar = avatarDataUrl(*steam, user.SteamID);
    return user;
}

std::string currentSteamID64() {
    // 0 means no active user. A number above 32 bits is not used either, and both cases fall
    // through to the login file.
    if (std::uint64_t account = platform::steamActiveUser();
        account != 0 && account <= largestAccountNumber) {
        return std::to_string(steamId64Base + account);
    }
    return getSteamUser().SteamID;
}

}  // namespace velmora
