#include "shell/webview2/web_view_host.hpp"

#include <iostream>
#include <shlwapi.h>

#include "core/json_writer.hpp"
#include "platform/error_text.hpp"
#include "platform/windows/last_error.hpp"
#include "platform/windows/wide_text.hpp"
#include "shell/bridge_script.hpp"
#include "shell/page_files.hpp"
#include "shell/webview2/com_handler.hpp"
#include "shell/webview2/window_frame.hpp"

namespace velmora::shell::webview2 {
namespace {

constexpr const char* crashText =
    "The WebView2 process crashed and the application needs to be restarted.";

// Replies arrive as message events whose data is the parsed JSON reply.
constexpr const char* bridgeTransport = R"JS((settle) => {
  const view = window.chrome.webview;
  const postMessage = view.postMessage.bind(view);
  view.addEventListener("message", (event) => settle(event.data));
  return { post: (text) => postMessage(text), drag: (text) => postMessage(text) };
})JS";

std::string takeText(LPWSTR text) {
    std::string utf8 = text != nullptr ? platform::fromWide(text) : std::string();
    CoTaskMemFree(text);
    return utf8;
}

std::string hresultText(HRESULT result) {
    return platform::errorText(std::error_code(result, std::system_category()));
}

void check(HRESULT result, const char* step) {
    if (FAILED(result)) {
        failWebView(std::string(step) + ": " + hresultText(result));
    }
}

// The path part of a request to the page's origin, without query or fragment.
std::string requestPath(const HostState& host, const std::string& uri) {
    std::string path = uri.substr(host.gate.origin().size());
    return path.substr(0, path.find_first_of("?#"));
}

HRESULT serveRequest(HostState& host, ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    LPWSTR uri = nullptr;
    if (FAILED(args->get_Request(&request)) || FAILED(request->get_Uri(&uri))) {
        return S_OK;
    }
    std::string address = takeText(uri);
    const PageFile* file = host.gate.isOwnPage(address)
                               ? findPageFile(host.settings.pageFiles, requestPath(host, address))
                               : nullptr;
    std::string_view bytes = file != nullptr ? file->bytes : std::string_view();
    ComPtr<IStream> content;
    content.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                                     static_cast<UINT>(bytes.size())));
    std::string headers =
        "Cache-Control: no-store\r\nContent-Security-Policy: " + std::string(contentSecurityPolicy);
    if (file != nullptr) {
        headers = "Content-Type: " + std::string(file->mimeType) + "\r\n" + headers;
    }
    ComPtr<ICoreWebView2WebResourceResponse> response;
    HRESULT created = host.environment->CreateWebResourceResponse(
        content.Get(), file != nullptr ? 200 : 404, file != nullptr ? L"OK" : L"Not Found",
        platform::toWide(headers).c_str(), &response);
    if (SUCCEEDED(created)) {
        args->put_Response(response.Get());
    }
    return S_OK;
}

HRESULT onMessage(HostState& host, ICoreWebView2WebMessageReceivedEventArgs* args) {
    LPWSTR source = nullptr;
    LPWSTR text = nullptr;
    std::optional<PageMessage> message;
    // A message that is not a string (TryGet fails) is nobody's call.
    if (SUCCEEDED(args->get_Source(&source)) && SUCCEEDED(args->TryGetWebMessageAsString(&text))) {
        message = host.gate.read(takeText(source), takeText(text));
    } else {
        CoTaskMemFree(source);
        CoTaskMemFree(text);
    }
    if (!message) {
        host.context->log("refused a bridge call from outside the launcher's page");
        return S_OK;
    }
    if (message->kind == PageMessage::Kind::drag) {
        startMove(host.window);
        return S_OK;
    }
    WindowContext& context = *host.context;
    ICoreWebView2* view = host.view.Get();
    host.settings.bridge(std::move(message->call), [&context, view](std::string reply) {
        // Posted as JSON data that the page receives parsed, never as script.
        context.ui().post(
            [view, reply = platform::toWide(reply)] { view->PostWebMessageAsJson(reply.c_str()); });
    });
    return S_OK;
}

HRESULT onNavigation(HostState& host, ICoreWebView2NavigationStartingEventArgs* args) {
    LPWSTR uri = nullptr;
    if (FAILED(args->get_Uri(&uri))) {
        return args->put_Cancel(TRUE);
    }
    std::string address = takeText(uri);
    if (!host.gate.mayNavigate(address)) {
        host.context->log("refused to load " + toJson(address));
        args->put_Cancel(TRUE);
    }
    return S_OK;
}

void addHandlers(HostState& host) {
    ICoreWebView2* view = host.view.Get();
    EventToken token{};
    auto* navigation =
        makeHandler<ICoreWebView2NavigationStartingEventHandler, IID_NavigationStartingEventHandler,
                    ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>(
            [&host](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                return onNavigation(host, args);
            });
    check(view->add_NavigationStarting(navigation, &token), "NavigationStarting");
    check(view->add_FrameNavigationStarting(navigation, &token), "FrameNavigationStarting");
    navigation->Release();

    auto* loaded = makeHandler<ICoreWebView2NavigationCompletedEventHandler,
                               IID_NavigationCompletedEventHandler, ICoreWebView2*, IUnknown*>(
        [&host](ICoreWebView2*, IUnknown*) {
            if (!host.shown) {
                host.shown = true;
                ShowWindow(host.window, SW_SHOW);
                SetForegroundWindow(host.window);
            }
            return S_OK;
        });
    check(view->add_NavigationCompleted(loaded, &token), "NavigationCompleted");
    loaded->Release();

    auto* newWindow =
        makeHandler<ICoreWebView2NewWindowRequestedEventHandler, IID_NewWindowRequestedEventHandler,
                    ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*>(
            [&host](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                // Handled without a new view: window.open gets null and nothing opens.
                host.context->log("refused to open a new window");
                return args->put_Handled(TRUE);
            });
    check(view->add_NewWindowRequested(newWindow, &token), "NewWindowRequested");
    newWindow->Release();

    auto* message =
        makeHandler<ICoreWebView2WebMessageReceivedEventHandler, IID_WebMessageReceivedEventHandler,
                    ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*>(
            [&host](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                return onMessage(host, args);
            });
    check(view->add_WebMessageReceived(message, &token), "WebMessageReceived");
    message->Release();

    auto* resource = makeHandler<ICoreWebView2WebResourceRequestedEventHandler,
                                 IID_WebResourceRequestedEventHandler, ICoreWebView2*,
                                 ICoreWebView2WebResourceRequestedEventArgs*>(
        [&host](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
            return serveRequest(host, args);
        });
    check(view->add_WebResourceRequested(resource, &token), "WebResourceRequested");
    resource->Release();
    check(view->AddWebResourceRequestedFilter(platform::toWide(host.gate.origin() + "/*").c_str(),
                                              webResourceContextAll),
          "AddWebResourceRequestedFilter");

    auto* failed =
        makeHandler<ICoreWebView2ProcessFailedEventHandler, IID_ProcessFailedEventHandler,
                    ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*>(
            [&host](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
                ProcessFailedKind kind = renderProcessUnresponsive;
                args->get_ProcessFailedKind(&kind);
                if (kind == browserProcessExited || kind == renderProcessExited) {
                    MessageBoxW(host.window, platform::toWide(crashText).c_str(),
                                platform::toWide(host.settings.title).c_str(),
                                MB_OK | MB_ICONERROR);
                    ExitProcess(static_cast<UINT>(-1));
                }
                return S_OK;
            });
    check(view->add_ProcessFailed(failed, &token), "ProcessFailed");
    failed->Release();
}

void configure(HostState& host) {
    ComPtr<ICoreWebView2Settings> settings;
    check(host.view->get_Settings(&settings), "Settings");
    settings->put_AreDefaultContextMenusEnabled(FALSE);
    settings->put_AreDevToolsEnabled(FALSE);
    settings->put_IsStatusBarEnabled(FALSE);
    // The zoom control is the keys and the wheel; pinch zoom is a setting of its own and stays.
    settings->put_IsZoomControlEnabled(FALSE);
    settings->put_AreHostObjectsAllowed(FALSE);
    ComPtr<ICoreWebView2Settings3> keys;
    if (SUCCEEDED(settings->QueryInterface(IID_ICoreWebView2Settings3,
                                           reinterpret_cast<void**>(keys.GetAddressOf())))) {
        keys->put_AreBrowserAcceleratorKeysEnabled(FALSE);
    }
    ComPtr<ICoreWebView2Controller2> colours;
    if (SUCCEEDED(host.controller->QueryInterface(
            IID_ICoreWebView2Controller2, reinterpret_cast<void**>(colours.GetAddressOf())))) {
        const Colour& colour = host.settings.background;
        // The view knows only opaque and fully transparent backgrounds.
        colours->put_DefaultBackgroundColor(WebView2Colour{
            static_cast<BYTE>(colour.alpha == 0 ? 0 : 255), colour.red, colour.green, colour.blue});
    }
}

void onController(HostState& host, ICoreWebView2Controller* controller,
                  const std::function<void()>& ready) {
    host.controller = controller;
    check(controller->get_CoreWebView2(&host.view), "CoreWebView2");
    configure(host);
    addHandlers(host);
    host.controller->put_Bounds(webViewBounds(host.window));
    host.controller->put_IsVisible(TRUE);
    std::wstring script = platform::toWide(bridgeScript(host.gate.token(), bridgeTransport));
    // The page is loaded only once the script is sure to run at its document start.
    auto* added = makeHandler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                              IID_AddScriptCompletedHandler, HRESULT, LPCWSTR>(
        [&host, ready](HRESULT result, LPCWSTR) {
            check(result, "AddScriptToExecuteOnDocumentCreated");
            check(host.view->Navigate(platform::toWide(host.gate.startPage()).c_str()), "Navigate");
            ready();
            return S_OK;
        });
    check(host.view->AddScriptToExecuteOnDocumentCreated(script.c_str(), added),
          "AddScriptToExecuteOnDocumentCreated");
    added->Release();
}

}  // namespace

void failWebView(const std::string& why) {
    std::cout << "Error: the web view could not be created: " << why << std::endl;
    std::fflush(nullptr);
    ExitProcess(1);
}

void createWebView(HostState& host, const std::filesystem::path& library,
                   const std::filesystem::path& profile, std::function<void()> ready) {
    HMODULE runtime = LoadLibraryW(library.c_str());
    if (runtime == nullptr) {
        failWebView(library.string() + ": " + platform::lastErrorText());
    }
    auto create = reinterpret_cast<CreateEnvironmentExport>(
        reinterpret_cast<void*>(GetProcAddress(runtime, createEnvironmentExportName)));
    if (create == nullptr) {
        failWebView(library.string() + ": " + platform::lastErrorText());
    }
    auto* created =
        makeHandler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                    IID_EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>(
            [&host, ready = std::move(ready)](HRESULT result,
                                              ICoreWebView2Environment* environment) {
                check(result, "environment");
                host.environment = environment;
                auto* controlled =
                    makeHandler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                IID_ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>(
                        [&host, ready](HRESULT made, ICoreWebView2Controller* controller) {
                            check(made, "controller");
                            onController(host, controller, ready);
                            return S_OK;
                        });
                check(environment->CreateCoreWebView2Controller(host.window, controlled),
                      "controller");
                controlled->Release();
                return S_OK;
            });
    std::wstring folder = profile.wstring();
    check(
        create(true, installedRuntime, folder.empty() ? nullptr : folder.c_str(), nullptr, created),
        "environment");
    created->Release();
}

}  // namespace velmora::shell::webview2
