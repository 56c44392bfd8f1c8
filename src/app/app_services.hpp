#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/diagnostics.hpp"
#include "core/records.hpp"
#include "core/result.hpp"

namespace velmora {

// The community, game and Discord functions behind App's bound methods. Each is injected, so
// tests and tools use fakes; one left empty belongs to a part of the launcher that is not in
// this build: a bound method that can fail then fails with a message saying so, and one that
// never fails answers its empty value and logs why.
struct AppServices {
    std::function<std::vector<ServerStatus>()> getServers;
    // At once, while getServers runs: the servers as far as it knows them.
    std::function<ListProgress()> getListProgress;
    // What one server requires, asked of it over its query port.
    std::function<Result<ServerRules>(const std::string& host, std::int64_t queryPort)>
        getServerRules;
    std::function<LauncherInfo()> getInfo;
    // Installs and starts the new version; the caller then asks the window to quit.
    std::function<Status()> performUpdate;
    // At once, while performUpdate runs: how much of the new version has arrived.
    std::function<UpdateProgress()> getUpdateProgress;
    std::function<void()> cleanupUpdate;
    std::function<Status(const std::string& host, std::int64_t port, const std::string& nick,
                         const List<ModInfo>& mods)>
        launchGame;
    // A launch that joins a server with what the server itself said it requires (`rules`) in
    // place of the manifest's mods, which give only the names.
    std::function<Status(const std::string& host, std::int64_t port, const std::string& nick,
                         const List<ModInfo>& mods, const ServerRules& rules)>
        launchGameWithRules;
    std::function<Result<std::string>()> detectGame;
    std::function<bool()> isGameRunning;
    std::function<bool(bool wasRunning)> waitForGameRunning;
    std::function<Status()> stopGame;
    std::function<SteamUser()> getSteamUser;
    std::function<ModProgress()> getModProgress;
    // Ends the mod download of every launch under way: those launches fail and start no game.
    std::function<void()> cancelLaunch;
    // What the player should know before a launch, which goes on all the same; empty for
    // nothing.
    std::function<std::string()> launchNotice;
    // The Workshop items this launcher downloaded or linked, and the removal of those no server
    // needs any more (workshop_items.hpp).
    std::function<Result<std::vector<WorkshopItem>>()> getWorkshopItems;
    std::function<Result<std::int64_t>()> removeUnusedMods;
    std::function<void(const DiscordPresence&)> setDiscordActivity;
    std::function<void()> clearDiscordActivity;
    std::function<void()> closeDiscord;
    // Shows a folder in the system's file manager (platform/folder_opener.hpp).
    std::function<Status(const std::filesystem::path& folder)> openFolder;
    // What the copied diagnostics tell of this machine (diagnostics.hpp).
    std::function<MachineFacts()> machineFacts;
    // Waits, within its own time limit, for work that calls left running in the background
    // (the launch report); a short-lived process such as the CLI calls it before it ends.
    std::function<void()> finishPendingWork;
};

// The failure of a bound method whose service this build lacks.
Failure notInThisBuild(std::string_view method);

}  // namespace velmora
