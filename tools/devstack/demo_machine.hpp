#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "community_server.hpp"
#include "core/records.hpp"
#include "fake_a2s_server.hpp"
#include "fake_discord.hpp"
#include "fake_steam.hpp"
#include "isolated_discord_folder.hpp"
#include "stand_in.hpp"

namespace velmora::devstack {

class DemoManifest;

// The demo player's Steam account.
inline constexpr std::string_view demoSteamId = "76561198000000001";
inline constexpr std::string_view demoPersonaName = "Ranger_77";

struct DemoOptions {
    // Where the community service's CA goes, as ca.pem.
    std::filesystem::path stateFolder;
    // The community service's port, and the first of the game servers' query ports; 0 for free
    // ones the system picks.
    std::uint16_t sitePort = 0;
    std::uint16_t firstQueryPort = 0;
    // How long a game server takes to answer, for a ping that is not zero.
    std::chrono::milliseconds queryDelay{0};
    // How long the game runs unless the launcher stops it.
    std::chrono::seconds gameRunsFor = std::chrono::hours(24);
    // Told every frame the launcher sends to Discord, on the listener's thread.
    std::function<void(const testsupport::FakeDiscordFrame&)> onDiscordFrame;
};

// A player's machine and a community on loopback, made of the fakes in tests/support: the
// community's web service with the demo manifest (launcher.json beside this file: a modded
// server, one with a badge) and its game servers; a Steam installation in a throwaway home with
// the signed-in account and its avatar, a library with the game and the Workshop, the Steam
// client library whose downloads take a few seconds and the `steam` program that starts the
// game; the game, a stand-in that runs until it is stopped and records what it was given; and a
// Discord client. Nothing listens beyond 127.0.0.1 and this user's own socket.
//
// The fakes that this process must see (the Steam account's process, the Discord folder) are
// set in its own environment while the machine lives; the launcher gets the whole of it from
// launcherEnvironment().
class DemoMachine {
  public:
    // Throws std::exception when a part cannot be had (a port in use, a file missing).
    explicit DemoMachine(DemoOptions options);
    // Stops the game it started when that still runs, and removes the home.
    ~DemoMachine();
    DemoMachine(const DemoMachine&) = delete;
    DemoMachine& operator=(const DemoMachine&) = delete;

    std::string siteUrl() const { return community_.baseUrl(); }
    std::filesystem::path caFile() const { return community_.caFile(); }

    // Name and value of every environment variable the launcher runs with on this machine: its
    // home, settings and runtime folders, and a PATH that finds the demo's `steam` first.
    std::vector<std::pair<std::string, std::string>> launcherEnvironment() const;

    // Lists the manifest's server at `index` at a port that takes every datagram and answers
    // none, as a server down for maintenance is; none puts every server back.
    void silenceServer(std::optional<std::size_t> index);

    // The Workshop mods of the manifest's servers, in the order the fake Steam downloads them.
    const std::vector<ModInfo>& workshopMods() const { return mods_; }
    // Keeps the downloads at that phase at most (see installedFromPhase), or lets them go on.
    void holdDownloads(std::optional<std::size_t> phase) const;

    std::filesystem::path gameExecutable() const { return gameExecutable_; }
    // What the game was last started with, until forgetStartedGame().
    std::optional<testsupport::StandInRecord> startedGame() const;
    void forgetStartedGame() const;

    testsupport::CommunityServer& community() { return community_; }
    const testsupport::FakeDiscord& discord() const { return *discord_; }

  private:
    std::filesystem::path gameFolder() const { return gameExecutable_.parent_path(); }

    testsupport::IsolatedDiscordFolder discordFolder_;
    std::unique_ptr<testsupport::FakeDiscord> discord_;
    std::unique_ptr<testsupport::FakeA2SServer> gameServers_;
    std::unique_ptr<testsupport::FakeA2SServer> silentServer_;
    std::unique_ptr<DemoManifest> manifest_;
    testsupport::CommunityServer community_;
    testsupport::FakeSteam steam_;
    std::vector<ModInfo> mods_;
    std::filesystem::path gameExecutable_;
    std::filesystem::path home_;
    std::filesystem::path programs_;
    std::filesystem::path gameRecord_;
    std::chrono::seconds gameRunsFor_;
    std::string path_;
};

}  // namespace velmora::devstack
