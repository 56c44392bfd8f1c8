#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "app/app_services.hpp"
#include "core/records.hpp"
#include "core/result.hpp"
#include "shell/shell.hpp"

namespace velmora {

// The launcher's one service object: the window shell calls its hooks, and the page calls its
// bound methods through the bridge (see bound_methods.hpp), each on a thread of its own. The
// manifest cache lives with the community services that fill it.
class App {
  public:
    explicit App(AppServices services = {});

    // Stores the shell's context, then removes what an earlier self-update left behind.
    void startup(shell::ShellContext& context);
    void shutdown(shell::ShellContext& context);

    Result<std::vector<ServerStatus>> GetServers();
    Result<LauncherInfo> GetInfo();
    Status PerformUpdate();
    Status LaunchGame(std::string host, std::int64_t port, std::string nick, List<ModInfo> mods);
    Result<std::string> DetectGame();
    Result<bool> IsGameRunning();
    Status StopGame();
    Result<SteamUser> GetSteamUser();
    Result<ModProgress> GetModProgress();
    Status SetDiscordActivity(DiscordPresence presence);
    Status ClearDiscordActivity();
    Status WinMinimise();
    Status WinClose();
    Status WinMaximise();
    Status OpenURL(std::string link);
    Result<Config> GetConfig();
    Status SaveConfig(Config settings);

  private:
    // Written once by startup and only read afterwards; null until then, when the window
    // methods do nothing.
    std::atomic<shell::ShellContext*> ctx{nullptr};
    const AppServices services_;
};

}  // namespace velmora
