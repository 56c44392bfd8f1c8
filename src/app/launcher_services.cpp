/*
 * Assembles the launcher's services in layers on one AppServices value: the community services
 * create it, then the Discord, game and Workshop functions and a few small ones are added. The
 * manifest cache is shared between the community services and the Workshop clean-up, so both work
 * from the same server list. Functions that need the game's location load the settings at each
 * call, so a changed game path counts without a restart.
 */
#include "app/launcher_services.hpp"

#include <memory>
#include <optional>
#include <tuple>

#include "app/community_services.hpp"
#include "app/config.hpp"
#include "app/discord_services.hpp"
#include "app/game_services.hpp"
#include "app/workshop_items.hpp"
#include "app/workshop_record.hpp"
#include "core/mod.hpp"
#include "platform/folder_opener.hpp"
#include "platform/system_description.hpp"
#include "steam/game_install.hpp"
#include "steam/launch.hpp"
#include "steam/workshop/ensure_mods.hpp"
#include "steam/workshop/mod_progress.hpp"

namespace velmora {

AppServices launcherServices(const CommunitySettings& community) {
    std::shared_ptr<ManifestCache> cache = launcherManifestCache(community);
    AppServices services = communityServices(community, cache);
    DiscordSettings discord = compiledDiscordSettings();
    discord.siteBaseURL = community.siteBaseURL;
    addDiscordServices(services, discord);
    addGameServices(services, community,
                    [](const std::vector<ModInfo>& mods, const std::vector<std::string>& dlc) {
                        // These hooks refer to the caller's mods, so they must not be used after
                        // this call has returned.
                        ProvisioningHooks hooks = launcherProvisioningHooks();
                        // Noted at once: a launch that fails later has still subscribed the
                        // account.
                        hooks.subscribed = [&mods](std::uint64_t id) {
                            for (const ModInfo& info : mods) {
                                if (std::optional<mod> item = toMod(info); item && item->id == id) {
                                    // No time is given here, since the game has not started yet;
                                    // the game services note the time once a launch succeeds.
                                    std::ignore = noteWorkshopItems({info}, std::nullopt, true);
                                    return;
                                }
                            }
                        };
                        return ensureMods(mods, dlc, hooks);
                    });
    WorkshopCleanupHooks cleanup;
    cleanup.servers = [cache]() -> Result<std::vector<ServerStatus>> {
        ManifestSnapshot snapshot = cache->snapshot();
        // Only the site's list of today tells which mods no server needs any more.
        if (!snapshot.communityServers || snapshot.earlierVisitAt != 0) {
            // A failure rather than an empty list, because an empty list would mean that no server
            // needs any mod.
            return Failure{"сайт сообщества не ответил", ErrorKind::io};
        }
        return snapshot.manifest.Servers.value_or(std::vector<ServerStatus>{});
    };
    cleanup.game = [] { return linkedGame(loadConfig()); };
    cleanup.unsubscribe = [](const std::vector<std::uint64_t>& ids) {
        return unsubscribeItems(ids, launcherProvisioningHooks());
    };
    addWorkshopServices(services, std::move(cleanup));
    services.getModProgress = [] { return getModProgress(); };
    services.cancelLaunch = [] { cancelProvisioning(); };
    services.openFolder = [](const std::filesystem::path& folder) {
        return platform::openFolder(folder);
    };
    // The version is copied into the lambda because the community reference may be gone by the
    // time of a call. The Steam folder and the game are looked up anew each time.
    services.machineFacts = [version = community.launcherVersion] {
        return MachineFacts{version, platform::systemDescription(), steamPath(),
                            findDayZExe(loadConfig())};
    };
    return services;
}

}  // namespace velmora
