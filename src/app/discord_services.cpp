/*
 * Puts one Discord connection behind three services; each lambda holds a shared pointer to it, so
 * it lives as long as any of them. Clearing the activity closes the connection, just as shut-down
 * does.
 */
#include "app/discord_services.hpp"

#include <memory>

namespace velmora {

void addDiscordServices(AppServices& services, const DiscordSettings& settings,
                        const DiscordTimings& timings) {
    auto connection = std::make_shared<DiscordConnection>(settings, timings);
    services.setDiscordActivity = [connection](const DiscordPresence& presence) {
        connection->discordSet(presence);
    };
    services.clearDiscordActivity = [connection] { connection->close(); };
    services.closeDiscord = [connection] { connection->close(); };
}

}  // namespace velmora
