#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/app.hpp"
#include "app/launcher_services.hpp"
#include "app/window_settings.hpp"
#include "shell/embedded_page.hpp"

int main() {
    using namespace velmora;
    App app(launcherServices(compiledCommunitySettings()));
    Status ran = shell::run(launcherWindowSettings(app, shell::embeddedPageFiles()));
    if (!ran) {
        std::cerr << "Error: " << ran.error() << std::endl;
    }
    // Calls may still run on their own threads; they end with the process, unjoined (and
    // without static destructors, which those threads may still be using).
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}
