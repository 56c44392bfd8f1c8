#pragma once

#include "app/app_services.hpp"
#include "discord/discord_connection.hpp"
#include "discord/discord_settings.hpp"

namespace velmora {

// Adds App's Discord services to `services`: SetDiscordActivity, ClearDiscordActivity and the
// close at shut-down share one connection to the local Discord client.
void addDiscordServices(AppServices& services, const DiscordSettings& settings,
                        const DiscordTimings& timings = {});

}  // namespace velmora
