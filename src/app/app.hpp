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
//
// A method that returns a Result or a Status can fail towards the page. The others never do:
// when their service is missing from this build or throws, they answer with their empty value
// (an empty list or record, false, nothing) and the cause goes to the shell's log.
class App {
  public:
    explicit App(AppServices services = {});

    // Stores the shell's context, then removes what an earlier self-update left behind.
    void startup(shell::ShellContext& context);
    void shutdown(shell::ShellContext& context);

    std::vector<ServerStatus> GetServers();
    ListProgress GetListProgress();
    Result<ServerRules> GetServerRules(std::string host, std::int64_t queryPort);
    LauncherInfo GetInfo();
    Status PerformUpdate();
    UpdateProgress GetUpdateProgress();
    Status LaunchGame(std::string host, std::int64_t port, std::string nick, List<ModInfo> mods);
    Status LaunchGameWithRules(std::string host, std::int64_t port, std::string nick,
                               List<ModInfo> mods, ServerRules rules);
    Result<std::string> DetectGame();
    bool IsGameRunning();
    // Whether the game runs, once that is no longer `wasRunning` or after at most a minute: the
    // page's running check, which so wakes once a minute beside a running game.
    bool WaitForGameRunning(bool wasRunning);
    Status StopGame();
    SteamUser GetSteamUser();
    ModProgress GetModProgress();
    void CancelLaunch();
    void SetDiscordActivity(DiscordPresence presence);
    void ClearDiscordActivity();
    void WinMinimise();
    void WinClose();
    void WinMaximise();
    void OpenURL(std::string link);
    Config GetConfig();
    Status SaveConfig(Config settings);
    ServerMarks GetServerMarks();
    Status SetFavourite(std::string serverKey, bool favourite);
    // What the player should know before a launch goes on (Linux's memory-map limit), or empty.
    std::string GetLaunchNotice();
    Result<std::vector<WorkshopItem>> GetWorkshopItems();
    // How many items were removed.
    Result<std::int64_t> RemoveUnusedMods();
    // Shows the folder of the launcher's log (log_file.hpp) in the system's file manager.
    Status OpenLogFolder();
    // Puts on the clipboard, through the window, what an admin needs to help the player
    // (diagnostics.hpp) with the log's last `copiedLogLines` lines.
    Status CopyDiagnostics();

    static constexpr std::size_t copiedLogLines = 100;

  private:
    // Runs the service of a method that never fails: its answer, or when the service is missing
    // or throws, `Value`'s empty value with the cause in the log.
    template <class Value, class Service, class... Args>
    Value neverFailing(std::string_view method, const Service& service, Args&&... args);

    // To the shell's log; before startup has given a context, to the standard log stream.
    void log(std::string_view line);

    // Written once by startup and only read afterwards; null until then, when the window
    // methods do nothing.
    std::atomic<shell::ShellContext*> ctx{nullptr};
    const AppServices services_;
};

}  // namespace velmora
