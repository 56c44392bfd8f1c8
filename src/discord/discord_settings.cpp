/*
 * Copies the three constants generated at build time into strings that the caller owns.
 */
#include "discord/discord_settings.hpp"

#include <velmora/build_settings.hpp>

namespace velmora {

DiscordSettings compiledDiscordSettings() {
    return {std::string(generated::discordAppID), std::string(generated::discordInviteURL),
            std::string(generated::siteBaseURL)};
}

}  // namespace velmora
