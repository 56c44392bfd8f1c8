#include "steam/steam_user.hpp"

#include <span>

#include "core/text.hpp"
#include "core/utf8.hpp"
#include "platform/read_regular_file.hpp"
#include "platform/steam_client.hpp"
#include "steam/game_install.hpp"
#include "steam/vdf_patterns.hpp"

namespace velmora {
namespace {

// Steam caches avatars of 184 pixels square, a few kilobytes; a file far larger is not one.
constexpr std::size_t avatarLimit = 4 * 1024 * 1024;

std::string avatarDataUrl(const std::string& steamFolder, const std::string& steamId) {
    Result<std::string> picture = platform::readRegularFile(
        pathFromUtf8(joinPath(steamFolder, {"config", "avatarcache", steamId + ".png"})),
        avatarLimit);
    if (!picture || picture->empty()) {
        return {};
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(picture->data());
    return "data:image/png;base64," + base64Encode(std::span(bytes, picture->size()));
}

}  // namespace

SteamUser getSteamUser() {
    Result<std::string> steam = steamPath();
    if (!steam) {
        return {};
    }
    Result<std::string> text = platform::readRegularFile(
        pathFromUtf8(joinPath(*steam, {"config", "loginusers.vdf"})), steamFileLimit);
    if (!text) {
        return {};
    }
    std::vector<AccountBlock> blocks = accountBlockPattern.findAll(*text);
    if (blocks.empty()) {
        return {};
    }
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
    if (std::uint64_t account = platform::steamActiveUser(); account != 0) {
        return std::to_string(steamId64Base + account);
    }
    return getSteamUser().SteamID;
}

}  // namespace velmora
