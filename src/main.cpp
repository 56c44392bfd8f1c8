#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <tuple>

#include "app/app.hpp"
#include "app/launcher_services.hpp"
#include "app/log_file.hpp"
#include "app/window_settings.hpp"
#include "core/log.hpp"
#include "shell/embedded_page.hpp"

int main() {
    using namespace velmora;
    std::ignore = attachLauncherLog();
    const CommunitySettings community = compiledCommunitySettings();
    logLine("launcher " + community.launcherVersion + " started");
    App app(launcherServices(community));
    Status ran = shell::run(launcherWindowSettings(app, shell::embeddedPageFiles()));
    if (!ran) {
        // The Windows shell has also shown it in a box: a GUI program has no console there.
        std::cerr << "Error: " << ran.error() << std::endl;
        logLine(LogLevel::error, "the window did not open: " + ran.error());
    }
    // Calls may still run on their own threads; they end with the process, unjoined (and
    // without static destructors, which those threads may still be using).
    std::fflush(nullptr);
    std::_Exit(ran ? EXIT_SUCCESS : EXIT_FAILURE);
}
