// The launcher as shipped, except that a WebDriver session may drive its window, that it says
// when the shell has returned, and that a test may point it at a community of its own
// (VELMORA_AUTOMATION_SITE, VELMORA_AUTOMATION_CA_FILE) instead of the built-in address. Built for
// the window tests only; the shipped executable never accepts automation and reads no options.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "app/app.hpp"
#include "app/launcher_services.hpp"
#include "app/window_settings.hpp"
#include "platform/environment_variables.hpp"
#include "shell/embedded_page.hpp"

int main() {
    using namespace velmora;
    CommunitySettings community = compiledCommunitySettings();
    if (std::optional<std::string> site =
            platform::environmentVariable("VELMORA_AUTOMATION_SITE")) {
        community.siteBaseURL = *site;
    }
    if (std::optional<std::string> ca =
            platform::environmentVariable("VELMORA_AUTOMATION_CA_FILE")) {
        community.caFile = *ca;
    }
    App app(launcherServices(community));
    shell::WindowSettings settings = launcherWindowSettings(app, shell::embeddedPageFiles());
    settings.allowAutomation = true;
    Status ran = shell::run(settings);
    if (!ran) {
        std::cerr << "Error: " << ran.error() << std::endl;
    }
    std::clog << "velmora-launcher: ended" << std::endl;
    std::fflush(nullptr);
    std::quick_exit(ran ? EXIT_SUCCESS : EXIT_FAILURE);
}
