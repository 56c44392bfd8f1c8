// The launcher's Windows start-up with the player's answers to the runtime boxes taken from the
// command line, for the tests under Wine, which can show no box:
//   velmora-launcher-probe ok|cancel BOOTSTRAPPER_URL
// Each box is written to standard output as "box TITLE: TEXT"; the rest is the shipped path.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>

#include "app/app.hpp"
#include "app/community_services.hpp"
#include "app/discord_services.hpp"
#include "app/window_settings.hpp"
#include "shell/embedded_page.hpp"
#include "shell/webview2/system_runtime_installer.hpp"
#include "shell/webview2/webview2_shell.hpp"

namespace {

using namespace velmora;
using namespace velmora::shell::webview2;

class AnsweringInstaller final : public SystemRuntimeInstaller {
  public:
    AnsweringInstaller(std::string bootstrapperUrl, bool install)
        : SystemRuntimeInstaller(std::move(bootstrapperUrl)), install_(install) {}

    bool askToInstall(std::string_view text) override {
        std::cout << "box " << missingRequirementsTitle << ": " << text << std::endl;
        return install_;
    }
    void showError(std::string_view text) override {
        std::cout << "box " << errorTitle << ": " << text << std::endl;
    }

  private:
    bool install_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: velmora-launcher-probe ok|cancel BOOTSTRAPPER_URL" << std::endl;
        return 2;
    }
    AppServices services = communityServices(compiledCommunitySettings());
    addDiscordServices(services, compiledDiscordSettings());
    App app(std::move(services));
    AnsweringInstaller installer(argv[2], std::string(argv[1]) == "ok");
    Status ran = runWebView2(launcherWindowSettings(app, shell::embeddedPageFiles()),
                             {installedRuntimeKeys(), installer});
    if (!ran) {
        std::cerr << "Error: " << ran.error() << std::endl;
    }
    std::fflush(nullptr);
    std::_Exit(ran ? EXIT_SUCCESS : EXIT_FAILURE);
}
