#include "app/app.hpp"

#include <tuple>
#include <type_traits>
#include <utility>

#include "app/config.hpp"
#include "app/link_check.hpp"
#include "core/json_writer.hpp"

namespace velmora {

Failure notInThisBuild(std::string_view method) {
    return Failure{"Функция «" + std::string(method) + "» недоступна в этой сборке лаунчера"};
}

namespace {

// Runs the service behind a bound method, or fails the call when this build has none.
template <class Outcome, class Service, class... Args>
Outcome callService(std::string_view method, const Service& service, Args&&... args) {
    if (!service) {
        return notInThisBuild(method);
    }
    if constexpr (std::is_void_v<std::invoke_result_t<const Service&, Args...>>) {
        service(std::forward<Args>(args)...);
        return {};
    } else {
        return service(std::forward<Args>(args)...);
    }
}

}  // namespace

App::App(AppServices services) : services_(std::move(services)) {}

void App::startup(shell::ShellContext& context) {
    ctx.store(&context);
    if (services_.cleanupUpdate) {
        services_.cleanupUpdate();
    }
}

void App::shutdown(shell::ShellContext&) {
    if (services_.closeDiscord) {
        services_.closeDiscord();
    }
}

Result<std::vector<ServerStatus>> App::GetServers() {
    return callService<Result<std::vector<ServerStatus>>>("GetServers", services_.getServers);
}

Result<LauncherInfo> App::GetInfo() {
    return callService<Result<LauncherInfo>>("GetInfo", services_.getInfo);
}

Status App::PerformUpdate() {
    Status updated = callService<Status>("PerformUpdate", services_.performUpdate);
    if (updated) {
        // The new version runs; this one makes way for it.
        std::ignore = WinClose();
    }
    return updated;
}

Status App::LaunchGame(std::string host, std::int64_t port, std::string nick, List<ModInfo> mods) {
    return callService<Status>("LaunchGame", services_.launchGame, host, port, nick, mods);
}

Result<std::string> App::DetectGame() {
    return callService<Result<std::string>>("DetectGame", services_.detectGame);
}

Result<bool> App::IsGameRunning() {
    return callService<Result<bool>>("IsGameRunning", services_.isGameRunning);
}

Status App::StopGame() {
    return callService<Status>("StopGame", services_.stopGame);
}

Result<SteamUser> App::GetSteamUser() {
    return callService<Result<SteamUser>>("GetSteamUser", services_.getSteamUser);
}

Result<ModProgress> App::GetModProgress() {
    return callService<Result<ModProgress>>("GetModProgress", services_.getModProgress);
}

Status App::SetDiscordActivity(DiscordPresence presence) {
    return callService<Status>("SetDiscordActivity", services_.setDiscordActivity, presence);
}

Status App::ClearDiscordActivity() {
    return callService<Status>("ClearDiscordActivity", services_.clearDiscordActivity);
}

Status App::WinMinimise() {
    if (shell::ShellContext* context = ctx.load()) {
        context->minimise();
    }
    return {};
}

Status App::WinClose() {
    if (shell::ShellContext* context = ctx.load()) {
        context->quit();
    }
    return {};
}

Status App::WinMaximise() {
    if (shell::ShellContext* context = ctx.load()) {
        context->toggleMaximise();
    }
    return {};
}

Status App::OpenURL(std::string link) {
    shell::ShellContext* context = ctx.load();
    if (context == nullptr) {
        return {};
    }
    if (Status safe = checkOpenableLink(link); !safe) {
        // Quoted as JSON so that control characters in a hostile link cannot forge log lines.
        context->log("refused to open link " + toJson(link) + ": " + safe.error());
        return {};
    }
    context->openLink(link);
    return {};
}

Result<Config> App::GetConfig() {
    return loadConfig();
}

Status App::SaveConfig(Config settings) {
    return saveConfig(settings);
}

}  // namespace velmora
