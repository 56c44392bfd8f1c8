#include "shell/webview2/webview2_shell.hpp"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <thread>

#include "platform/error_text.hpp"
#include "platform/executable_path.hpp"
#include "platform/windows/last_error.hpp"
#include "shell/webview2/host_state.hpp"
#include "shell/webview2/system_runtime_installer.hpp"
#include "shell/webview2/web_view_host.hpp"
#include "shell/webview2/window_frame.hpp"
#include "velmora/build_settings.hpp"

namespace velmora::shell {
namespace webview2 {
namespace {

// Cache and page storage in a folder named like the executable in the user's local (never the
// roaming) application data, which a roaming profile may keep on a network share; empty (the
// runtime's default) when that folder is unknown.
std::filesystem::path profileFolder() {
    PWSTR local = nullptr;
    HRESULT found = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local);
    std::filesystem::path folder = SUCCEEDED(found) ? std::filesystem::path(local) : "";
    CoTaskMemFree(local);
    Result<std::filesystem::path> executable = platform::executablePath();
    if (folder.empty() || !executable) {
        return {};
    }
    return folder / executable->filename();
}

// The window's thread in a single-threaded COM apartment, which the web view needs, for as long
// as the object lives.
class Apartment {
  public:
    Apartment() : entered_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~Apartment() {
        if (SUCCEEDED(entered_)) {
            CoUninitialize();
        }
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;

    Status status() const {
        if (SUCCEEDED(entered_)) {
            return {};
        }
        std::string text = platform::errorText(std::error_code(entered_, std::system_category()));
        if (entered_ == RPC_E_CHANGED_MODE) {
            return Failure{
                "the window's thread is already in a multithreaded COM apartment, "
                "where the web view cannot run: " +
                    text,
                ErrorKind::other};
        }
        return Failure{"COM could not be set up for the window: " + text, ErrorKind::other};
    }

  private:
    HRESULT entered_;
};

// Opens the window and runs its loop until a quit, or until the web view's set-up fails.
Status openWindow(const WindowSettings& settings, const std::filesystem::path& library) {
    Result<std::string> token = newBridgeToken();
    if (!token) {
        return token.failure();
    }
    const Apartment apartment;
    if (Status entered = apartment.status(); !entered) {
        return entered;
    }
    HostState host(settings, PageGate(std::string(pageOrigin), *token));
    // Never freed: see WindowContext.
    host.context = new WindowContext();
    host.window = createFramelessWindow(host);
    if (host.window == nullptr) {
        return Failure{"the window could not be created: " + platform::lastErrorText(),
                       ErrorKind::other};
    }
    host.context->attach(host.window);
    Status created = createWebView(host, library, profileFolder(), [&settings, &host] {
        std::thread([&settings, &context = *host.context] { settings.startup(context); }).detach();
    });
    if (created) {
        MSG message{};
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    host.context->ui().close();
    if (host.controller) {
        host.controller->Close();
    }
    DestroyWindow(host.window);
    if (!created) {
        return created;
    }
    if (host.failure) {
        // The start-up hook has not run: the failure came before the page was asked for.
        return *host.failure;
    }
    settings.shutdown(*host.context);
    return {};
}

}  // namespace

Status runWebView2(const WindowSettings& settings, const RuntimeSource& runtime) {
    std::optional<InstalledRuntime> installed = findRuntime(runtime.keys);
    RuntimeState state = judgeRuntime(installed ? std::optional(installed->version) : std::nullopt);
    // The player has seen this failure already, in a box or by choosing Cancel.
    if (Status ready = ensureRuntime(state, runtime.installer); !ready) {
        return ready;
    }
    if (state != RuntimeState::ready) {
        installed = findRuntime(runtime.keys);
    }
    Status ran = installed ? openWindow(settings, installed->library)
                           : Failure{
                                 "the web view could not be created: no WebView2 runtime is "
                                 "installed",
                                 ErrorKind::notFound};
    if (!ran) {
        // A program without a console has no other way to say why no window came.
        runtime.installer.showError(ran.error());
    }
    return ran;
}

}  // namespace webview2

Status run(const WindowSettings& settings) {
    webview2::SystemRuntimeInstaller installer{std::string(generated::webview2BootstrapperURL)};
    return webview2::runWebView2(settings, {webview2::installedRuntimeKeys(), installer});
}

}  // namespace velmora::shell
