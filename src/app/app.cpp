#include "app/app.hpp"

#include <utility>

#include "app/config.hpp"
#include "app/link_check.hpp"
#include "core/json_writer.hpp"

namespace velmora {
namespace {

Failure notInThisBuild(std::string_view method) {
    return Failure{"Функция «" + std::string(method) + "» недоступна в этой сборке лаунчера"};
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
    if (!services_.getServers) {
        return notInThisBuild("GetServers");
    }
    return services_.getServers();
}

Result<LauncherInfo> App::GetInfo() {
    if (!services_.getInfo) {
        return notInThisBuild("GetInfo");
    }
    return services_.getInfo();
}

Status App::PerformUpdate() {
    if (!services_.performUpdate) {
        return notInThisBuild("PerformUpdate");
    }
    return services_.performUpdate([this] {
        if (shell::ShellContext* context = ctx.load()) {
            context->quit();
        }
    });
}

Status App::LaunchGame(std::string host, std::int64_t port, std::string nick, List<ModInfo> mods) {
    if (!services_.launchGame) {
        return notInThisBuild("LaunchGame");
    }
    return services_.launchGame(host, port, nick, mods);
}

Result<std::string> App::DetectGame() {
    if (!services_.detectGame) {
        return notInThisBuild("DetectGame");
    }
    return services_.detectGame();
}

Result<bool> App::IsGameRunning() {
    if (!services_.isGameRunning) {
        return notInThisBuild("IsGameRunning");
    }
    return services_.isGameRunning();
}

Status App::StopGame() {
    if (!services_.stopGame) {
        return notInThisBuild("StopGame");
    }
    return services_.stopGame();
}

Result<SteamUser> App::GetSteamUser() {
    if (!services_.getSteamUser) {
        return notInThisBuild("GetSteamUser");
    }
    return services_.getSteamUser();
}

Result<ModProgress> App::GetModProgress() {
    if (!services_.getModProgress) {
        return notInThisBuild("GetModProgress");
    }
    return services_.getModProgress();
}

Status App::SetDiscordActivity(DiscordPresence presence) {
    if (!services_.setDiscordActivity) {
        return notInThisBuild("SetDiscordActivity");
    }
    services_.setDiscordActivity(presence);
    return {};
}

Status App::ClearDiscordActivity() {
    if (!services_.clearDiscordActivity) {
        return notInThisBuild("ClearDiscordActivity");
    }
    services_.clearDiscordActivity();
    return {};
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
    saveConfig(settings);
    return {};
}

}  // namespace velmora
