// The launcher as shipped, except that a WebDriver session may drive its window and that it
// says when the shell has returned. Built for the window tests only; the shipped executable never
// accepts automation.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/app.hpp"
#include "app/community_services.hpp"
#include "app/window_settings.hpp"
#include "shell/embedded_page.hpp"

int main() {
    using namespace velmora;
    App app(communityServices(compiledCommunitySettings()));
    shell::WindowSettings settings = launcherWindowSettings(app, shell::embeddedPageFiles());
    settings.allowAutomation = true;
    Status ran = shell::run(settings);
    if (!ran) {
        std::cerr << "Error: " << ran.error() << std::endl;
    }
    std::clog << "velmora-launcher: ended" << std::endl;
    std::fflush(nullptr);
    std::quick_exit(EXIT_SUCCESS);
}
