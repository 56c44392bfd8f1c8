/*
 * Creates the web view through a chain of callbacks and then answers its events. createWebView
 * starts the environment, whose callback starts the controller, whose callback runs onController:
 * settings, event handlers, the page channel, the bridge script and last the navigation. The
 * callbacks share one HostState by reference, so it must outlive them. Set-up steps report through
 * succeeded, which keeps the first failure in the host. Afterwards the handlers serve page files
 * from memory, pass messages to the channel, and refuse navigations and new windows.
 */
#include "shell/webview2/web_view_host.hpp"

#include <shlwapi.h>
#include <type_traits>

#include "core/json_writer.hpp"
#include "core/utf8.hpp"
#include "platform/dynamic_library.hpp"
#include "platform/error_text.hpp"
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

// Takes over a string that the runtime allocated: copies it as UTF-8, then frees it. Null gives an
// empty text, and CoTaskMemFree accepts null. The pointer must not be used afterwards.
std::string takeText(LPWSTR text) {
    std::string utf8 = text != nullptr ? platform::fromWide(text) : std::string();
    CoTaskMemFree(text);
    return utf8;
}

std::string hresultText(HRESULT result) {
    return platform::errorText(std::error_code(result, std::system_category()));
}

Failure setUpFailure(const std::string& why) {
    return Failure{"the web view could not be created: " + why, ErrorKind::other};
}

// Whether a step of the set-up succeeded. The first that fails is kept as the run's failure and
// ends the message loop; the steps after it are not taken.
bool succeeded(HostState& host, HRESULT result, const char* step) {
    if (SUCCEEDED(result)) {
        return true;
    }
    if (!host.failure) {
        host.failure = setUpFailure(std::string(step) + ": " + hresultText(result));
        // The quit message goes to the calling thread's queue, so this has to run on the window's
        // thread to end its loop.
        PostQuitMessage(1);
    }
    return false;
}

// The path part of a request to the page's origin, without query or fragment.
std::string requestPath(const HostState& host, const std::string& uri) {
    // The address must begin with the origin, so serveRequest asks isOwnPage first; substr throws
    // when the address is shorter. After the origin, /app.js?v=2#top gives /app.js, and without ?
    // or # the whole rest is kept.
    std::string path = uri.substr(host.gate.origin().size());
    return path.substr(0, path.find_first_of("?#"));
}

// Answers a page request from the files in memory. A request that cannot be read gets no response
// set here, and the handler still returns S_OK.
HRESULT serveRequest(HostState& host, ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    LPWSTR uri = nullptr;
    if (FAILED(args->get_Request(&request)) || FAILED(request->get_Uri(&uri))) {
        return S_OK;
    }
    std::string address = takeText(uri);
    // A foreign address and an unknown path both end as a null file, which becomes a 404 with an
    // empty body.
    const PageFile* file = host.gate.isOwnPage(address)
                               ? findPageFile(host.settings.pageFiles, requestPath(host, address))
                               : nullptr;
    std::string_view bytes = file != nullptr ? file->bytes : std::string_view();
    ComPtr<IStream> content;
    // SHCreateMemStream copies the bytes and returns a reference that is already counted; Attach
    // takes it over without adding another, which would leak the stream.
    content.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                                     static_cast<UINT>(bytes.size())));
    // The 404 carries these headers as well; only the content type depends on a file having been
    // found.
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
    HRESULT hasSource = args->get_Source(&source);
    HRESULT isText = args->TryGetWebMessageAsString(&text);
    // Both strings are taken before the results are looked at, so both are freed on the failing
    // paths too.
    std::string document = takeText(source);
    std::string message = takeText(text);
    // A message that is not a string (TryGet fails) is nobody's call.
    if (FAILED(hasSource) || FAILED(isText)) {
        document.clear();
        message.clear();
    }
    // The answer captures this plain pointer without a reference of its own, so it may run only
    // while the host still holds the view.
    ICoreWebView2* view = host.view.Get();
    host.channel->receive(document, message, [view] {
        // Posted as JSON data that the page receives parsed, never as script.
        return PageChannel::Answer([view](const std::string& reply) {
            view->PostWebMessageAsJson(platform::toWide(reply).c_str());
        });
    });
    return S_OK;
}

// Serves top-level and frame navigations alike, so a frame cannot load what the page itself may
// not. An address that cannot be read is cancelled rather than let through.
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

// Shows the crash box and ends the process with status -1, once the handler that reported the
// crash has returned: the box's modal loop must not run inside the runtime's event handler.
void reportCrash(HostState& host) {
    UiQueue& ui = host.context->ui();
    ui.post([&host, &ui] {
        // Nothing else queued may touch the dead view while the box waits.
        ui.close();
        MessageBoxW(host.window, platform::toWide(crashText).c_str(),
                    platform::toWide(host.settings.title).c_str(), MB_OK | MB_ICONERROR);
        // Ends the process without unwinding the stack, so destructors of local objects up the
        // call chain do not run. As an unsigned code, -1 is 4294967295.
        ExitProcess(static_cast<UINT>(-1));
    });
}

// Adds the caller's new `handler` through `add`, unless a step has failed already, then lets go
// of the caller's reference.
template <class Handler, class Add>
void addHandler(HostState& host, Handler* handler, const char* event, Add add) {
    if (!host.failure) {
        // The token is not kept, so a handler cannot be removed later by it; it stays registered
        // with the view.
        EventToken token{};
        succeeded(host, add(handler, &token), event);
    }
    // A successful add has taken its own reference. Releasing in every case also destroys a
    // handler whose add failed or was skipped.
    handler->Release();
}

// Goes on after a failure instead of returning early: each handler made must still reach
// addHandler to be released. The calls after the first failure add nothing, and the last line
// gives the result for all.
bool addHandlers(HostState& host) {
    ICoreWebView2* view = host.view.Get();
    auto* navigation =
        makeHandler<ICoreWebView2NavigationStartingEventHandler, IID_NavigationStartingEventHandler,
                    ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>(
            [&host](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                return onNavigation(host, args);
            });
    // Added twice, so released twice.
    navigation->AddRef();
    addHandler(host, navigation, "NavigationStarting",
               [view](auto* h, auto* t) { return view->add_NavigationStarting(h, t); });
    addHandler(host, navigation, "FrameNavigationStarting",
               [view](auto* h, auto* t) { return view->add_FrameNavigationStarting(h, t); });

    auto* loaded = makeHandler<ICoreWebView2NavigationCompletedEventHandler,
                               IID_NavigationCompletedEventHandler, ICoreWebView2*, IUnknown*>(
        [&host](ICoreWebView2*, IUnknown*) {
            // The first completed navigation shows the window and brings it to the front. The
            // arguments are not looked at, so a failed load shows it too. Later navigations do not
            // take the foreground again.
            if (!host.shown) {
                host.shown = true;
                ShowWindow(host.window, SW_SHOW);
                SetForegroundWindow(host.window);
            }
            return S_OK;
        });
    addHandler(host, loaded, "NavigationCompleted",
               [view](auto* h, auto* t) { return view->add_NavigationCompleted(h, t); });

    auto* newWindow =
        makeHandler<ICoreWebView2NewWindowRequestedEventHandler, IID_NewWindowRequestedEventHandler,
                    ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*>(
            [&host](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                // Handled without a new view: window.open gets null and nothing opens.
                host.context->log("refused to open a new window");
                return args->put_Handled(TRUE);
            });
    addHandler(host, newWindow, "NewWindowRequested",
               [view](auto* h, auto* t) { return view->add_NewWindowRequested(h, t); });

    auto* message =
        makeHandler<ICoreWebView2WebMessageReceivedEventHandler, IID_WebMessageReceivedEventHandler,
                    ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*>(
            [&host](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                return onMessage(host, args);
            });
    addHandler(host, message, "WebMessageReceived",
               [view](auto* h, auto* t) { return view->add_WebMessageReceived(h, t); });

    auto* resource = makeHandler<ICoreWebView2WebResourceRequestedEventHandler,
                                 IID_WebResourceRequestedEventHandler, ICoreWebView2*,
                                 ICoreWebView2WebResourceRequestedEventArgs*>(
        [&host](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
            return serveRequest(host, args);
        });
    addHandler(host, resource, "WebResourceRequested",
               [view](auto* h, auto* t) { return view->add_WebResourceRequested(h, t); });
    // Without a filter the runtime raises no WebResourceRequested event at all. This one covers
    // everything below the page's origin, so those requests reach serveRequest.
    if (!host.failure) {
        succeeded(host,
                  view->AddWebResourceRequestedFilter(
                      platform::toWide(host.gate.origin() + "/*").c_str(), webResourceContextAll),
                  "AddWebResourceRequestedFilter");
    }

    auto* failed =
        makeHandler<ICoreWebView2ProcessFailedEventHandler, IID_ProcessFailedEventHandler,
                    ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*>(
            [&host](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
                // Starts as a kind that is ignored below, so a failed read is not taken for a
                // crash.
                ProcessFailedKind kind = renderProcessUnresponsive;
                args->get_ProcessFailedKind(&kind);
                // Only the loss of the browser process or of the page's renderer ends the
                // application; for other kinds, such as an unresponsive renderer, nothing is done
                // here.
                if (kind == browserProcessExited || kind == renderProcessExited) {
                    reportCrash(host);
                }
                return S_OK;
            });
    addHandler(host, failed, "ProcessFailed",
               [view](auto* h, auto* t) { return view->add_ProcessFailed(h, t); });
    return !host.failure;
}

// Only a failure to get the settings object stops the set-up. The results of the single settings
// are ignored, and the two newer interfaces are optional: a runtime that lacks one goes on without
// that setting.
bool configure(HostState& host) {
    ComPtr<ICoreWebView2Settings> settings;
    if (!succeeded(host, host.view->get_Settings(&settings), "Settings")) {
        return false;
    }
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
        // An alpha of 0 stays 0, while 1, 128 and 255 all become 255.
        const Colour& colour = host.settings.background;
        // The view knows only opaque and fully transparent backgrounds.
        colours->put_DefaultBackgroundColor(WebView2Colour{
            static_cast<BYTE>(colour.alpha == 0 ? 0 : 255), colour.red, colour.green, colour.blue});
    }
    return true;
}

void onController(HostState& host, ICoreWebView2Controller* controller,
                  const std::function<void()>& ready) {
    host.controller = controller;
    // The order matters: get_CoreWebView2 fills host.view, which configure and addHandlers use
    // without a check. The first step that fails skips the rest, and succeeded has already
    // recorded why.
    if (!succeeded(host, controller->get_CoreWebView2(&host.view), "CoreWebView2") ||
        !configure(host) || !addHandlers(host)) {
        return;
    }
    // onMessage uses the channel without testing it for null, so it has to exist before the
    // navigation below lets a page send anything.
    host.channel =
        std::make_unique<PageChannel>(host.gate, host.settings.bridge, host.context->ui(),
                                      *host.context, [window = host.window] { startMove(window); });
    fitWebView(host);
    std::wstring script = platform::toWide(bridgeScript(host.gate.token(), bridgeTransport));
    // The page is loaded only once the script is sure to run at its document start.
    auto* added = makeHandler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                              IID_AddScriptCompletedHandler, HRESULT, LPCWSTR>(
        [&host, ready](HRESULT result, LPCWSTR) {
            // The navigation is tried only when the script was added, and `ready` runs only when
            // the navigation was accepted. That does not mean the page has finished loading.
            if (succeeded(host, result, "AddScriptToExecuteOnDocumentCreated") &&
                succeeded(host,
                          host.view->Navigate(platform::toWide(host.gate.startPage()).c_str()),
                          "Navigate")) {
                ready();
            }
            return S_OK;
        });
    // This judges only whether the request was accepted; the callback above judges its outcome.
    // Both go through succeeded, so whichever fails first is the failure that is kept.
    succeeded(host, host.view->AddScriptToExecuteOnDocumentCreated(script.c_str(), added),
              "AddScriptToExecuteOnDocumentCreated");
    added->Release();
}

}  // namespace

// A returned success means only that creation has begun. The caller must then run the message loop
// on this thread, or the callbacks that do the rest do not arrive.
Status createWebView(HostState& host, const std::filesystem::path& library,
                     const std::filesystem::path& profile, std::function<void()> ready) {
    Result<platform::DynamicLibrary> loaded = platform::DynamicLibrary::load(library);
    if (!loaded) {
        return setUpFailure(pathToUtf8(library) + ": " + loaded.error());
    }
    // The export is looked up by name, so a library that loads but lacks it is reported here with
    // its path, before any callback exists.
    auto create = loaded->function<std::remove_pointer_t<CreateEnvironmentExport>>(
        createEnvironmentExportName);
    if (!create) {
        return setUpFailure(pathToUtf8(library) + ": " + create.error());
    }
    // Never unloaded: the runtime's objects and threads stay until the process ends.
    new platform::DynamicLibrary(std::move(*loaded));
    auto* created =
        makeHandler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                    IID_EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>(
            [&host, ready = std::move(ready)](HRESULT result,
                                              ICoreWebView2Environment* environment) {
                if (!succeeded(host, result, "environment")) {
                    return S_OK;
                }
                // Kept beyond the set-up because serveRequest needs the environment to build its
                // responses.
                host.environment = environment;
                auto* controlled =
                    makeHandler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                IID_ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>(
                        [&host, ready](HRESULT made, ICoreWebView2Controller* controller) {
                            if (succeeded(host, made, "controller")) {
                                onController(host, controller, ready);
                            }
                            return S_OK;
                        });
                succeeded(host, environment->CreateCoreWebView2Controller(host.window, controlled),
                          "controller");
                // The runtime holds its own reference while the work is pending; this lets go of
                // the one from makeHandler, also when the call failed.
                controlled->Release();
                return S_OK;
            });
    std::wstring folder = profile.wstring();
    // An empty profile path is passed as null, which makes the runtime use its default folder for
    // user data.
    HRESULT started = (*create)(true, installedRuntime, folder.empty() ? nullptr : folder.c_str(),
                                nullptr, created);
    created->Release();
    // A start that fails is returned to the caller directly; it is not stored in host.failure, and
    // no quit message is posted for it.
    if (FAILED(started)) {
        return setUpFailure("environment: " + hresultText(started));
    }
    return {};
}

}  // namespace velmora::shell::webview2
