#include "shell/webview2/webview2_shell.hpp"

#include <windows.h>

#include <objbase.h>
#include <thread>

#include "platform/environment_variables.hpp"
#include "platform/executable_path.hpp"
#include "platform/windows/last_error.hpp"
#include "platform/windows/wide_text.hpp"
#include "shell/webview2/host_state.hpp"
#include "shell/webview2/system_runtime_installer.hpp"
#include "shell/webview2/web_view_host.hpp"
#include "shell/webview2/window_frame.hpp"
#include "velmora/build_settings.hpp"

namespace velmora::shell {
namespace webview2 {
namespace {

// Cache and page storage in a folder named like the executable in the user's roaming
// application data; empty (the runtime's default) when AppData is not set.
std::filesystem::path profileFolder() {
    std::optional<std::string> appData = platform::environmentVariable("AppData");
    Result<std::filesystem::path> executable = platform::executablePath();
    if (!appData || appData->empty() || !executable) {
        return {};
    }
    return std::filesystem::path(platform::toWide(*appData)) / executable->filename();
}

}  // namespace

Status runWebView2(const WindowSettings& settings, const RuntimeSource& runtime) {
    std::optional<InstalledRuntime> installed = findRuntime(runtime.keys);
    RuntimeState state = judgeRuntime(installed ? std::optional(installed->version) : std::nullopt);
    if (Status ready = ensureRuntime(state, runtime.installer); !ready) {
        return ready;
    }
    if (state != RuntimeState::ready) {
        installed = findRuntime(runtime.keys);
        if (!installed) {
            failWebView("no WebView2 runtime is installed");
        }
    }
    Result<std::string> token = newBridgeToken();
    if (!token) {
        return token.failure();
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    HostState host(settings, PageGate(std::string(pageOrigin), *token));
    // Never freed: see WindowContext.
    host.context = new WindowContext();
    host.window = createFramelessWindow(host);
    if (host.window == nullptr) {
        failWebView("the window could not be created: " + platform::lastErrorText());
    }
    host.context->attach(host.window);
    createWebView(host, installed->library, profileFolder(), [&settings, &host] {
        std::thread([&settings, &context = *host.context] { settings.startup(context); }).detach();
    });

    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    host.context->ui().close();
    if (host.controller) {
        host.controller->Close();
    }
    DestroyWindow(host.window);
    settings.shutdown(*host.context);
    return {};
}

}  // namespace webview2

Status run(const WindowSettings& settings) {
    webview2::SystemRuntimeInstaller installer{std::string(generated::webview2BootstrapperURL)};
    return webview2::runWebView2(settings, {webview2::installedRuntimeKeys(), installer});
}

}  // namespace velmora::shell
