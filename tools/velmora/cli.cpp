#include "cli.hpp"

#include <future>
#include <span>

#include "app/app.hpp"
#include "app/bridge.hpp"
#include "app/log_file.hpp"
#include "check/check_command.hpp"
#include "core/json_document.hpp"
#include "core/utf8.hpp"
#include "mod_progress_lines.hpp"
#include "server_table.hpp"

namespace velmora::cli {
namespace {

constexpr std::string_view usage =
    "использование: velmora [--site URL] [--ca-file PEM] call МЕТОД [АРГУМЕНТ...]\n"
    "               velmora [--site URL] [--ca-file PEM] servers\n"
    "               velmora [--ca-file PEM] check [--site URL | --file ПУТЬ] [--json] "
    "[--download]\n"
    "                       [--update-key КЛЮЧ]\n"
    "Каждый АРГУМЕНТ — одно значение JSON.\n"
    "check проверяет манифест, серверы и обновление так, как их прочтёт лаунчер: 0 — замечаний\n"
    "нет, 1 — есть. КЛЮЧ — открытый ключ обновления в Base64 вместо встроенного.\n";

int usageError(std::ostream& err, std::string_view problem) {
    err << "velmora: " << problem << "\n" << usage;
    return 2;
}

int call(App& app, std::string_view method, std::span<const std::string> arguments,
         std::ostream& out, std::ostream& err) {
    std::string array = "[";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // Checked before it is placed in the array, so one argument is one value.
        if (Result<JsonDocument> value = JsonDocument::parse(arguments[i]); !value) {
            return usageError(err, "аргумент " + std::to_string(i + 1) +
                                       " не является значением JSON: " + value.error());
        }
        array += (i == 0 ? "" : ",") + arguments[i];
    }
    array += "]";

    Result<std::string> result = Failure{};
    if (method == "LaunchGame" || method == "LaunchGameWithRules") {
        // The launch goes on; the notice only warns, as the page's does.
        if (std::string notice = app.GetLaunchNotice(); !notice.empty()) {
            err << notice << "\n";
        }
        // A launch with mods waits for Steam for up to half an hour; the admin sees how far it
        // got, which only this process can tell, so the call runs beside the progress lines.
        std::future<Result<std::string>> launched =
            std::async(std::launch::async, [&] { return callBoundMethod(app, method, array); });
        result = waitShowingModProgress(app, launched, err, std::chrono::milliseconds(200));
    } else {
        result = callBoundMethod(app, method, array);
    }
    if (!result) {
        err << result.error() << "\n";
        return 1;
    }
    out << *result << "\n";
    return 0;
}

int servers(App& app, std::ostream& out) {
    out << serverTable(app.GetServers());
    return 0;
}

}  // namespace

int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
        const ServicesFactory& makeServices) {
    Options options;
    std::size_t at = 0;
    for (; at < arguments.size() && arguments[at].starts_with("--"); at += 2) {
        if (at + 1 >= arguments.size()) {
            return usageError(err, "у параметра " + arguments[at] + " нет значения");
        }
        if (arguments[at] == "--site") {
            options.site = arguments[at + 1];
        } else if (arguments[at] == "--ca-file") {
            options.caFile = pathFromUtf8(arguments[at + 1]);
        } else {
            return usageError(err, "неизвестный параметр " + arguments[at]);
        }
    }
    if (at >= arguments.size()) {
        return usageError(err, "не указана команда");
    }
    const std::string& command = arguments[at];
    if (command == "call" && at + 1 < arguments.size()) {
        // The tool drives the launcher's back end on the player's machine, so what the call does
        // goes into the log an admin asks the player for, as the launcher's own calls do.
        struct LauncherLog {
            LogCopy previous = attachLauncherLog();
            ~LauncherLog() { replaceLogCopy(std::move(previous)); }
        } launcherLog;
        AppServices services = makeServices(options);
        // This process ends with the call, so what the call left running (the launch report)
        // gets its time first.
        std::function<void()> finishPendingWork = services.finishPendingWork;
        App app(std::move(services));
        int status = call(app, arguments[at + 1], std::span(arguments).subspan(at + 2), out, err);
        if (finishPendingWork) {
            finishPendingWork();
        }
        return status;
    }
    if (command == "check") {
        Result<CheckCommand> check =
            parseCheckCommand(std::span(arguments).subspan(at + 1), options);
        if (!check) {
            return usageError(err, check.error());
        }
        return runCheck(*check, out, err);
    }
    if (command == "servers" && at + 1 == arguments.size()) {
        App app(makeServices(options));
        return servers(app, out);
    }
    return usageError(err, "неверная команда");
}

}  // namespace velmora::cli
