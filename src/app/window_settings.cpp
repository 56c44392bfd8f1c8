/*
 * Builds the window's settings around one App, so that startup, shutdown and each message from the
 * page are handed on to that App.
 */
#include "app/window_settings.hpp"

#include <utility>

#include "app/bridge.hpp"

namespace velmora {

shell::WindowSettings launcherWindowSettings(App& app, std::span<const shell::PageFile> page) {
    shell::WindowSettings settings;
    settings.title = "VELMORA — DayZ Launcher";
    settings.width = 1120;
    settings.height = 760;
    settings.minWidth = 960;
    settings.minHeight = 680;
    // Alpha 1: the shell's view knows only opaque and fully transparent, so this is opaque.
    settings.background = {20, 16, 14, 1};
    settings.pageFiles = page;
    // The three callbacks capture App by reference, so it must outlive the returned settings and
    // every copy of them.
    settings.startup = [&app](shell::ShellContext& context) { app.startup(context); };
    settings.shutdown = [&app](shell::ShellContext& context) { app.shutdown(context); };
    settings.bridge = [&app](std::string message, std::function<void(std::string)> reply) {
        startCall(app, std::move(message), std::move(reply));
    };
    return settings;
}

}  // namespace velmora
