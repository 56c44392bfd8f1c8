#pragma once

// The JSON payloads the launcher sends to the Discord client, written by the one JSON writer.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/records.hpp"
#include "discord/discord_settings.hpp"

namespace velmora {

// The handshake: {"v":"1","client_id":...}, the version as text.
std::string handshakePayload(std::string_view discordAppID);

// The SET_ACTIVITY command that shows `presence` for the process `pid`, with the two fixed
// buttons to the community's Discord and web site.
std::string setActivityPayload(const DiscordPresence& presence, const DiscordSettings& settings,
                               std::int64_t pid, std::string_view nonce);

}  // namespace velmora
