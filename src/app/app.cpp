/*
 * Answers calls from the page and the window shell by passing each one to an injected service, to
 * the shell's context, or to the free functions that load and store settings. Two helpers settle
 * what a missing service means: callService returns a failure to the caller, while neverFailing
 * logs the cause and returns an empty value. Calls on different threads share the atomic context
 * pointer, which startup sets, and the services, which are const after construction. Until startup
 * has run, log lines go to logLine and the window methods have nothing to act on.
 */
#include "app/app.hpp"

#include <exception>
#include <type_traits>
#include <utility>

#include "app/config.hpp"
#include "app/link_check.hpp"
#include "app/log_file.hpp"
#include "core/json_writer.hpp"
#include "core/log.hpp"
#include "core/utf8.hpp"

namespace velmora {

// Gives the helpers and the methods that test their service themselves one wording and one kind.
// For StopGame the text is «Функция «StopGame» недоступна в этой сборке лаунчера».
Failure notInThisBuild(std::string_view method) {
    return Failure{"Функция «" + std::string(method) + "» недоступна в этой сборке лаунчера",
                   ErrorKind::notFound};
}

namespace {

// Runs the service behind a bound method that can fail, or fails the call when this build has
// none.
template <class Outcome, class Service, class... Args>
Outcome callService(std::string_view method, const Service& service, Args&&... args) {
    // Calling an empty std::function would throw std::bad_function_call, so it is tested first and
    // the failure can name the method. What the service itself throws is not caught here: it
    // passes through App to the bridge, whose run turns it into a failure.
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

// A template defined in a source file, which works because the methods that use it are defined
// here as well; a use from another source file would not link.
template <class Value, class Service, class... Args>
Value App::neverFailing(std::string_view method, const Service& service, Args&&... args) {
    std::string cause;
    try {
        // A successful answer returns from inside the try, so everything after the catch blocks
        // runs only when the service is missing or has thrown.
        if (service) {
            return service(std::forward<Args>(args)...);
        }
        // Takes just the text, so the log carries the same words that a failing method would give
        // the page.
        cause = notInThisBuild(method).message;
    } catch (const std::exception& error) {
        cause = error.what();
    } catch (...) {
        cause = "an exception of unknown type";
    }
    log(std::string(method) + " answered its empty value: " + cause);
    // Value{} is false for IsGameRunning and an empty vector for GetServers; the void methods
    // simply end here.
    if constexpr (!std::is_void_v<Value>) {
        return Value{};
    }
}

App::App(AppServices services) : services_(std::move(services)) {}

void App::startup(shell::ShellContext& context) {
    // Stored before the cleanup, so the window methods already reach the shell while it runs and
    // still do if it throws.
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

void App::log(std::string_view line) {
    // One load serves both the test and the call, so the pointer checked is the pointer used.
    if (shell::ShellContext* context = ctx.load()) {
        context->log(line);
    } else {
        logLine(line);
    }
}

std::vector<ServerStatus> App::GetServers() {
    return neverFailing<std::vector<ServerStatus>>("GetServers", services_.getServers);
}

ListProgress App::GetListProgress() {
    return neverFailing<ListProgress>("GetListProgress", services_.getListProgress);
}

Result<ServerRules> App::GetServerRules(std::string host, std::int64_t queryPort) {
    return callService<Result<ServerRules>>("GetServerRules", services_.getServerRules, host,
                                            queryPort);
}

LauncherInfo App::GetInfo() {
    return neverFailing<LauncherInfo>("GetInfo", services_.getInfo);
}

Status App::PerformUpdate() {
    Status updated = callService<Status>("PerformUpdate", services_.performUpdate);
    // Only a successful update closes the window; after a failure the launcher stays open and the
    // page gets the reason.
    if (updated) {
        // The new version runs; this one makes way for it.
        WinClose();
    }
    return updated;
}

UpdateProgress App::GetUpdateProgress() {
    return neverFailing<UpdateProgress>("GetUpdateProgress", services_.getUpdateProgress);
}

Status App::LaunchGame(std::string host, std::int64_t port, std::string nick, List<ModInfo> mods) {
    // The parameters are this call's own copies and live until the service returns, so it can take
    // them by reference. Work that goes on after that needs copies of its own.
    return callService<Status>("LaunchGame", services_.launchGame, host, port, nick, mods);
}

Status App::LaunchGameWithRules(std::string host, std::int64_t port, std::string nick,
                                List<ModInfo> mods, ServerRules rules) {
    return callService<Status>("LaunchGameWithRules", services_.launchGameWithRules, host, port,
                               nick, mods, rules);
}

Result<std::string> App::DetectGame() {
    return callService<Result<std::string>>("DetectGame", services_.detectGame);
}

bool App::IsGameRunning() {
    return neverFailing<bool>("IsGameRunning", services_.isGameRunning);
}

bool App::WaitForGameRunning(bool wasRunning) {
    // With the service missing or throwing, this answers false without the wait, whatever
    // `wasRunning` was.
    return neverFailing<bool>("WaitForGameRunning", services_.waitForGameRunning, wasRunning);
}

Status App::StopGame() {
    return callService<Status>("StopGame", services_.stopGame);
}

SteamUser App::GetSteamUser() {
    return neverFailing<SteamUser>("GetSteamUser", services_.getSteamUser);
}

ModProgress App::GetModProgress() {
    return neverFailing<ModProgress>("GetModProgress", services_.getModProgress);
}

void App::CancelLaunch() {
    neverFailing<void>("CancelLaunch", services_.cancelLaunch);
}

void App::SetDiscordActivity(DiscordPresence presence) {
    neverFailing<void>("SetDiscordActivity", services_.setDiscordActivity, presence);
}

void App::ClearDiscordActivity() {
    neverFailing<void>("ClearDiscordActivity", services_.clearDiscordActivity);
}

void App::WinMinimise() {
    if (shell::ShellContext* context = ctx.load()) {
        context->minimise();
    }
}

void App::WinClose() {
    if (shell::ShellContext* context = ctx.load()) {
        context->quit();
    }
}

void App::WinMaximise() {
    if (shell::ShellContext* context = ctx.load()) {
        context->toggleMaximise();
    }
}

void App::OpenURL(std::string link) {
    shell::ShellContext* context = ctx.load();
    // Without a window nothing could open the link, so it is neither checked nor logged.
    if (context == nullptr) {
        return;
    }
    if (Status safe = checkOpenableLink(link); !safe) {
        // Quoted as JSON so that control characters in a hostile link cannot forge log lines.
        context->log("refused to open link " + toJson(link) + ": " + safe.error());
        return;
    }
    context->openLink(link);
}

Config App::GetConfig() {
    // The wrapper gives the free function the same form as an injected service. It is never empty,
    // so only a throw leads to the default Config.
    return neverFailing<Config>("GetConfig", std::function<Config()>(loadConfig));
}

Status App::SaveConfig(Config settings) {
    return saveConfig(settings);
}

ServerMarks App::GetServerMarks() {
    return neverFailing<ServerMarks>("GetServerMarks",
                                     std::function<ServerMarks()>(loadServerMarks));
}

Status App::SetFavourite(std::string serverKey, bool favourite) {
    return markFavourite(serverKey, favourite);
}

Result<std::vector<WorkshopItem>> App::GetWorkshopItems() {
    return callService<Result<std::vector<WorkshopItem>>>("GetWorkshopItems",
                                                          services_.getWorkshopItems);
}

Result<std::int64_t> App::RemoveUnusedMods() {
    return callService<Result<std::int64_t>>("RemoveUnusedMods", services_.removeUnusedMods);
}

std::string App::GetLaunchNotice() {
    return neverFailing<std::string>("GetLaunchNotice", services_.launchNotice);
}

Status App::OpenLogFolder() {
    // Tests the service here instead of using callService, since a failure from it still gets the
    // folder's path put in front.
    if (!services_.openFolder) {
        return notInThisBuild("OpenLogFolder");
    }
    const std::filesystem::path folder = launcherLogFolder();
    if (Status opened = services_.openFolder(folder); !opened) {
        // Changes a copy of the failure, so that the text gains its prefix while the kind stays as
        // the service set it.
        Failure failure = opened.failure();
        failure.message =
            "Не удалось открыть папку журнала «" + pathToUtf8(folder) + "»: " + failure.message;
        return failure;
    }
    return {};
}

Status App::CopyDiagnostics() {
    // A build without machineFacts says so even when no window is open. The facts, settings and
    // log lines are gathered only after both checks.
    if (!services_.machineFacts) {
        return notInThisBuild("CopyDiagnostics");
    }
    shell::ShellContext* context = ctx.load();
    if (context == nullptr) {
        return Failure{"Не удалось скопировать сведения: окно лаунчера не открыто"};
    }
    // Calls loadConfig directly and not through GetConfig, so an exception from it fails the call
    // instead of putting a default Config into the copied text.
    const std::string text = diagnosticsText(services_.machineFacts(), loadConfig(),
                                             lastLogLines(launcherLogFolder(), copiedLogLines));
    if (Status copied = context->copyText(text); !copied) {
        Failure failure = copied.failure();
        failure.message = "Не удалось скопировать сведения: " + failure.message;
        return failure;
    }
    return {};
}

}  // namespace velmora
