// A stand-in for the WebView2 runtime's EmbeddedBrowserWebView.dll, built by the tests for Wine,
// which has no runtime. Its environment-creation export hands out small COM objects that
// implement the shell's own interface declarations and record every call the shell makes; the
// test drives the runtime's side (page requests, messages, navigations, a crash) through the
// Fire export, on the window's thread as the real runtime would; with the environment variable
// VELMORA_STAND_IN_FAIL_ENVIRONMENT set it refuses the environment instead. It cannot prove that
// the declarations match the real runtime, only that the shell uses them as intended.
#include <windows.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/windows/wide_text.hpp"
#include "shell/webview2/webview2_interfaces.hpp"

#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace velmora::shell::webview2 {
namespace {

// Set, the environment is refused as a runtime whose browser process cannot start refuses it.
constexpr const wchar_t* failEnvironmentVariable = L"VELMORA_STAND_IN_FAIL_ENVIRONMENT";

// Guards calls and injectedScript, which the window's thread fills while the exports may read them
// from another thread.
std::mutex logLock;
std::vector<std::string> calls;
std::string injectedScript;
// Created when the environment is requested. Both later and StandInFire send their work to it, so
// neither can be used before that request.
HWND messageWindow = nullptr;
// Carries a pointer to a std::function in lParam; wParam tells the window procedure whether it has
// to delete it.
constexpr UINT runMessage = WM_APP + 7;

// Takes logLock itself, and std::mutex is not recursive, so a caller must not hold the lock when
// it calls this.
void record(const std::string& call) {
    std::lock_guard guard(logLock);
    calls.push_back(call);
}

// Gives a null argument a visible form in the log, so it can be told from an empty string and
// never reaches the conversion.
std::string utf8(LPCWSTR text) {
    return text != nullptr ? platform::fromWide(text) : std::string("(null)");
}

// Strings returned through COM are freed by the receiver with CoTaskMemFree, so they have to come
// from CoTaskMemAlloc. The extra element is for the terminating null: "ab" needs three wchar_t.
LPWSTR copy(const std::string& text) {
    std::wstring wide = platform::toWide(text);
    auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(wchar_t)));
    wcscpy(out, wide.c_str());
    return out;
}

// Runs work on the thread that owns the window. Work from later arrives with wParam 1, lives on
// the heap and is deleted here; work from StandInFire arrives with 0 and lives on the sender's
// stack, so deleting it would corrupt memory.
LRESULT CALLBACK runOnWindowThread(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == runMessage) {
        auto* work = reinterpret_cast<std::function<LRESULT()>*>(lParam);
        LRESULT result = (*work)();
        if (wParam != 0) {
            delete work;
        }
        return result;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Later on the window's thread, as the runtime answers its asynchronous calls.
void later(std::function<void()> work) {
    // Posting returns at once, so the shell's call is finished before its completion handler runs,
    // and the handler runs only once the window's thread dispatches messages. The window procedure
    // becomes the owner of the allocated function.
    PostMessageW(messageWindow, runMessage, 1,
                 reinterpret_cast<LPARAM>(new std::function<LRESULT()>([work] {
                     work();
                     // Only fits the signature the window procedure calls; the result of a posted
                     // message goes to nobody.
                     return 0;
                 })));
}

// Supplies the IUnknown part for the COM classes below: a reference count and a QueryInterface
// that knows IUnknown and the identifiers given to the constructor. A class that passes none can
// be queried for IUnknown alone. Pointers are handed out as the first interface in the list, and
// each class here names just one.
template <class... Interfaces>
class Object : public Interfaces... {
  public:
    explicit Object(std::vector<IID> iids = {}) : iids_(std::move(iids)) {}
    // Virtual because Release deletes through this base; the derived destructor, such as the one
    // that lets go of a request, must run too.
    virtual ~Object() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID asked, void** object) override {
        // COM compares objects by their IUnknown pointer, so this query has to give the same
        // address each time. Going through First also keeps the conversion unambiguous should
        // there be several interfaces, each with its own IUnknown.
        if (IsEqualIID(asked, IID_IUnknown)) {
            *object = static_cast<IUnknown*>(static_cast<First*>(this));
            // The pointer handed out counts as a reference of the caller's, who releases it.
            AddRef();
            return S_OK;
        }
        for (const IID& iid : iids_) {
            // Only an exact match counts: an older version of an interface is refused unless its
            // identifier is in the list too.
            if (IsEqualIID(asked, iid)) {
                *object = static_cast<First*>(this);
                AddRef();
                return S_OK;
            }
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the member no longer exists once the object has
        // deleted itself.
        ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

  private:
    using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
    std::vector<IID> iids_;
    // Starts at one, so whoever calls new already owns a reference and must release it or pass it
    // on.
    std::atomic<ULONG> references_{1};
};

// Answers the members the shell is not meant to use. The call fails with E_NOTIMPL and leaves a
// line starting with "unexpected" in the log, where a test can look for it.
HRESULT unexpected(const char* member) {
    record(std::string("unexpected ") + member);
    return E_NOTIMPL;
}

// Writes each switch the shell sets to the log and keeps no value, so nothing can be read back.
// Turning scripts off, for example, is logged as "settings.IsScriptEnabled=0".
class Settings final : public Object<ICoreWebView2Settings3> {
  public:
    // A query for the plain settings interface or its second version is refused; only the third is
    // listed.
    Settings() : Object({IID_ICoreWebView2Settings3}) {}
    // The BOOL getters share the log line "unexpected get", so the log shows that a setting was
    // read but not which one.
    HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL*) override { return unexpected("get"); }
    HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL v) override {
        return put("IsScriptEnabled", v);
    }
    HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL*) override { return unexpected("get"); }
    HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL v) override {
        return put("IsWebMessageEnabled", v);
    }
    HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL*) override {
        return unexpected("get");
    }
    HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL v) override {
        return put("AreDefaultScriptDialogsEnabled", v);
    }
    HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL*) override { return unexpected("get"); }
    HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL v) override {
        return put("IsStatusBarEnabled", v);
    }
    HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL*) override { return unexpected("get"); }
    HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL v) override {
        return put("AreDevToolsEnabled", v);
    }
    HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL*) override {
        return unexpected("get");
    }
    HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL v) override {
        return put("AreDefaultContextMenusEnabled", v);
    }
    HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL*) override {
        return unexpected("get");
    }
    HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL v) override {
        return put("AreHostObjectsAllowed", v);
    }
    HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL*) override { return unexpected("get"); }
    HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL v) override {
        return put("IsZoomControlEnabled", v);
    }
    HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL*) override {
        return unexpected("get");
    }
    HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL v) override {
        return put("IsBuiltInErrorPageEnabled", v);
    }
    HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR*) override {
        return unexpected("get_UserAgent");
    }
    // Unlike the setters for the switches, this one is refused: a shell that changes the user
    // agent shows up as "unexpected put_UserAgent".
    HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR) override {
        return unexpected("put_UserAgent");
    }
    HRESULT STDMETHODCALLTYPE get_AreBrowserAcceleratorKeysEnabled(BOOL*) override {
        return unexpected("get");
    }
    HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL v) override {
        return put("AreBrowserAcceleratorKeysEnabled", v);
    }

  private:
    static HRESULT put(const char* name, BOOL value) {
        record(std::string("settings.") + name + "=" + std::to_string(value));
        return S_OK;
    }
};

// Takes the address to the shell's handler and brings its decision back: put_Cancel stores it, and
// fireEvent reads it through cancelled once Invoke has returned. It starts as FALSE, so a handler
// that does nothing lets the navigation pass.
class NavigationArgs final : public Object<ICoreWebView2NavigationStartingEventArgs> {
  public:
    explicit NavigationArgs(std::string uri) : uri_(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        *uri = copy(uri_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL*) override {
        return unexpected("get_IsUserInitiated");
    }
    HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL*) override {
        return unexpected("get_IsRedirected");
    }
    HRESULT STDMETHODCALLTYPE get_RequestHeaders(IUnknown**) override {
        return unexpected("get_RequestHeaders");
    }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override {
        *cancel = cancel_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
        cancel_ = cancel;
        return S_OK;
    }
    BOOL cancelled() const { return cancel_; }

  private:
    std::string uri_;
    BOOL cancel_ = FALSE;
};

// Works like NavigationArgs, with the handled flag as the answer. The address is fixed, so the
// strings given to StandInFire have no effect on this event.
class NewWindowArgs final : public Object<ICoreWebView2NewWindowRequestedEventArgs> {
  public:
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        *uri = copy("https://elsewhere.example/");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2*) override {
        return unexpected("put_NewWindow");
    }
    HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2**) override {
        return unexpected("get_NewWindow");
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
        handled_ = handled;
        return S_OK;
    }
    BOOL handled() const { return handled_; }

  private:
    BOOL handled_ = FALSE;
};

// Passes on the number the test chose, cast to the enumeration without a range check, so a kind
// the declarations do not list can be tried as well.
class FailureArgs final : public Object<ICoreWebView2ProcessFailedEventArgs> {
  public:
    explicit FailureArgs(int kind) : kind_(kind) {}
    HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(ProcessFailedKind* kind) override {
        *kind = static_cast<ProcessFailedKind>(kind_);
        return S_OK;
    }

  private:
    int kind_;
};

// One text serves both readings. The JSON getter returns it as given, neither quoted nor escaped,
// so for jsonMessage the test has to supply valid JSON itself.
class MessageArgs final : public Object<ICoreWebView2WebMessageReceivedEventArgs> {
  public:
    MessageArgs(std::string source, std::string text, bool isString)
        : source_(std::move(source)), text_(std::move(text)), isString_(isString) {}
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override {
        *source = copy(source_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) override {
        *json = copy(text_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override {
        // A message that is not a plain string fails this call, as in WebView2 itself, so the
        // shell's handling of a page that posts an object can be tested. The output is set to null
        // first so that the caller never sees an uninitialised pointer.
        if (!isString_) {
            *text = nullptr;
            return E_INVALIDARG;
        }
        *text = copy(text_);
        return S_OK;
    }

  private:
    std::string source_;
    std::string text_;
    bool isString_;
};

// Has no content of its own: CreateWebResourceResponse has already logged the body and headers,
// and put_Response only checks that some response was given.
class Response final : public Object<ICoreWebView2WebResourceResponse> {};

class Request final : public Object<ICoreWebView2WebResourceRequest> {
  public:
    explicit Request(std::string uri) : uri_(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        *uri = copy(uri_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR) override { return unexpected("put_Uri"); }
    HRESULT STDMETHODCALLTYPE get_Method(LPWSTR*) override { return unexpected("get_Method"); }

  private:
    std::string uri_;
};

// Owns one reference to its request and gives each caller of get_Request another, so a handler may
// keep the request after these arguments are gone.
class ResourceArgs final : public Object<ICoreWebView2WebResourceRequestedEventArgs> {
  public:
    explicit ResourceArgs(std::string uri) : request_(new Request(std::move(uri))) {}
    ~ResourceArgs() override { request_->Release(); }
    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
        request_->AddRef();
        *request = request_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse**) override {
        return unexpected("get_Response");
    }
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
        // The pointer is compared and not kept, so it needs no AddRef. Passing null counts as
        // leaving the request unanswered.
        answered_ = response != nullptr;
        return S_OK;
    }
    bool answered() const { return answered_; }

  private:
    Request* request_;
    bool answered_ = false;
};

// The view keeps one handler per event; the shell adds each once.
class View final : public Object<ICoreWebView2> {
  public:
    // Keyed by the event's name without "add_". Each entry holds a reference taken in add, so the
    // handler stays alive after the shell has released its own.
    std::map<std::string, IUnknown*> handlers;

    // The cast is not checked, so Handler must be the type that was registered under this name.
    // The result is null when the shell has not subscribed to the event.
    template <class Handler>
    Handler* handler(const std::string& event) {
        auto found = handlers.find(event);
        return found == handlers.end() ? nullptr : static_cast<Handler*>(found->second);
    }

    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
        record("get_Settings");
        *settings = new Settings();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR*) override { return unexpected("get_Source"); }
    // Loads nothing and raises no events; the test fires the navigation, resource and completed
    // events itself.
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
        record("Navigate " + utf8(uri));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR) override {
        return unexpected("NavigateToString");
    }
    // The token is left unwritten here and in the other add members, which fits the remove members
    // all being refused.
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* h,
                                                     EventToken*) override {
        return add("NavigationStarting", h);
    }
    HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventToken) override {
        return unexpected("remove");
    }
    HRESULT STDMETHODCALLTYPE add_ContentLoading(IUnknown*, EventToken*) override {
        return unexpected("add_ContentLoading");
    }
    HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventToken) override {
        return unexpected("remove");
    }
    HRESULT STDMETHODCALLTYPE add_SourceChanged(IUnknown*, EventToken*) override {
        return unexpected("add_SourceChanged");
    }
    HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventToken) override {
        return unexpected("remove");
    }
    HRESULT STDMETHODCALLTYPE add_HistoryChanged(IUnknown*, EventToken*) override {
        return unexpected("add_HistoryChanged");
    }
    HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventToken) override {
        return unexpected("remove");
    }
    HRESULT STDMETHODCALLTYPE
    add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* h, EventToken*) override {
        return add("NavigationCompleted", h);
    }
    HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventToken) override {
        return unexpected("remove");
    }
    // Takes the same handler type as the top-level event but is stored under its own name, so the
    // test can fire either one and see which handler answers.
    HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(
        ICoreWebView2NavigationStartingEventHandler* h, EventToken*) override {
        return add("FrameNavigationStarting", h);
    }
    HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventToken) override {
        return unexpected("remove");
    }
    HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(IUnknown*, EventToken*) override {
        return unexpected("add_FrameNavigationCompleted");
    }
    HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventToken) override {
        return unexpected("remove");
    }
    HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(IUnknown*, EventToken*) override {
        return unexpected("add_ScriptDialogOpening");
    }
    HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventToken) override {
        return unexpected("remove");
    }
    HRESULT STDMETHODCALLTYPE add_PermissionRequested(IUnknown*, EventToken*) override {
        return unexpected("add_PermissionRequested");
    }
    HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventToken) override {
        return unexpected("remove");
    }
    HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* h,
                                                EventToken*) override {
        return add("ProcessFailed", h);
    }
    HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventToken) override {
        return unexpected("remove");
    }
    // Logs only that a script was added and keeps its text apart for StandInScript, so a long
    // script does not fill the log.
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script,
        ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) override {
        record("AddScriptToExecuteOnDocumentCreated");
        {
            // Taken only after record has returned, since record locks the same mutex, and
            // released before the completion is posted.
            std::lock_guard guard(logLock);
            injectedScript = utf8(script);
        }
        // The shell may release its handler as soon as this call returns, so a reference is held
        // until the posted work has run.
        done->AddRef();
        later([done] {
            done->Invoke(S_OK, L"1");
            done->Release();
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR) override {
        return unexpected("RemoveScript");
    }
    // The script is logged without the "unexpected" prefix, yet the call still fails and the
    // completion handler is never invoked.
    HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, IUnknown*) override {
        record("ExecuteScript " + utf8(script));
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CapturePreview(int, IStream*, IUnknown*) override {
        return unexpected("CapturePreview");
    }
    HRESULT STDMETHODCALLTYPE Reload() override { return unexpected("Reload"); }
    // This and the string variant log different names, so a test can tell which form the shell
    // used to answer the page.
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override {
        record("PostWebMessageAsJson " + utf8(json));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) override {
        record("PostWebMessageAsString " + utf8(text));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* h,
                                                     EventToken*) override {
        return add("WebMessageReceived", h);
    }
    HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventToken) override {
        return unexpected("remove");
    }
    HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(LPCWSTR, LPCWSTR, IUnknown*) override {
        return unexpected("CallDevToolsProtocolMethod");
    }
    HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32*) override {
        return unexpected("get_BrowserProcessId");
    }
    HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL*) override { return unexpected("get_CanGoBack"); }
    HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL*) override {
        return unexpected("get_CanGoForward");
    }
    HRESULT STDMETHODCALLTYPE GoBack() override { return unexpected("GoBack"); }
    HRESULT STDMETHODCALLTYPE GoForward() override { return unexpected("GoForward"); }
    HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR, IUnknown**) override {
        return unexpected("GetDevToolsProtocolEventReceiver");
    }
    HRESULT STDMETHODCALLTYPE Stop() override { return unexpected("Stop"); }
    HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h,
                                                     EventToken*) override {
        return add("NewWindowRequested", h);
    }
    HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventToken) override {
        return unexpected("remove");
    }
    HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(IUnknown*, EventToken*) override {
        return unexpected("add_DocumentTitleChanged");
    }
    HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventToken) override {
        return unexpected("remove");
    }
    HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR*) override {
        return unexpected("get_DocumentTitle");
    }
    HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR, VARIANT*) override {
        return unexpected("AddHostObjectToScript");
    }
    HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR) override {
        return unexpected("RemoveHostObjectFromScript");
    }
    HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override {
        return unexpected("OpenDevToolsWindow");
    }
    HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(IUnknown*,
                                                                   EventToken*) override {
        return unexpected("add_ContainsFullScreenElementChanged");
    }
    HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(EventToken) override {
        return unexpected("remove");
    }
    HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL*) override {
        return unexpected("get_ContainsFullScreenElement");
    }
    HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
        ICoreWebView2WebResourceRequestedEventHandler* h, EventToken*) override {
        return add("WebResourceRequested", h);
    }
    HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventToken) override {
        return unexpected("remove");
    }
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, int context) override {
        record("AddWebResourceRequestedFilter " + utf8(uri) + " " + std::to_string(context));
        return S_OK;
    }

  private:
    // Holds the handler for later events and logs the subscription, for example as
    // "add_ProcessFailed". The lines appear in the order the shell subscribes, so a test can
    // compare them with the first Navigate.
    HRESULT add(const std::string& event, IUnknown* handler) {
        record("add_" + event);
        handler->AddRef();
        handlers[event] = handler;
        return S_OK;
    }
};

// The view that events are fired on. It stays null until the posted controller work has run, so a
// test has to wait for that before it calls StandInFire.
View* theView = nullptr;

// Logs what the shell does with the area that shows the page: visibility, bounds, background
// colour and closing. It hands out the one global view and keeps no state of its own.
class Controller final : public Object<ICoreWebView2Controller2> {
  public:
    // Only the second version of the interface is listed, the one this class is declared with and
    // the shell queries for by that identifier.
    Controller() : Object({IID_ICoreWebView2Controller2}) {}
    HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL*) override { return unexpected("get_IsVisible"); }
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
        record("controller.IsVisible=" + std::to_string(visible));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Bounds(RECT*) override { return unexpected("get_Bounds"); }
    // Logs the edges, not a width and height: a rectangle from 10,20 to 110,70 reads
    // "10,20,110,70".
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
        record("controller.Bounds=" + std::to_string(bounds.left) + "," +
               std::to_string(bounds.top) + "," + std::to_string(bounds.right) + "," +
               std::to_string(bounds.bottom));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ZoomFactor(double*) override {
        return unexpected("get_ZoomFactor");
    }
    HRESULT STDMETHODCALLTYPE put_ZoomFactor(double) override {
        return unexpected("put_ZoomFactor");
    }
    HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(IUnknown*, EventToken*) override {
        return unexpected("add_ZoomFactorChanged");
    }
    HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventToken) override {
        return unexpected("remove");
    }
    HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT, double) override {
        return unexpected("SetBoundsAndZoomFactor");
    }
    HRESULT STDMETHODCALLTYPE MoveFocus(int) override { return unexpected("MoveFocus"); }
    HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(IUnknown*, EventToken*) override {
        return unexpected("add_MoveFocusRequested");
    }
    HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventToken) override {
        return unexpected("remove");
    }
    HRESULT STDMETHODCALLTYPE add_GotFocus(IUnknown*, EventToken*) override {
        return unexpected("add_GotFocus");
    }
    HRESULT STDMETHODCALLTYPE remove_GotFocus(EventToken) override { return unexpected("remove"); }
    HRESULT STDMETHODCALLTYPE add_LostFocus(IUnknown*, EventToken*) override {
        return unexpected("add_LostFocus");
    }
    HRESULT STDMETHODCALLTYPE remove_LostFocus(EventToken) override { return unexpected("remove"); }
    HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(IUnknown*, EventToken*) override {
        return unexpected("add_AcceleratorKeyPressed");
    }
    HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventToken) override {
        return unexpected("remove");
    }
    HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND*) override {
        return unexpected("get_ParentWindow");
    }
    HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND) override {
        return unexpected("put_ParentWindow");
    }
    // Succeeds without a log line, so moving the window does not change what a test compares.
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
    // Only logged. The view and its handlers stay as they are, so an event can still be fired
    // after closing.
    HRESULT STDMETHODCALLTYPE Close() override {
        record("controller.Close");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) override {
        // The global keeps its own reference, so the caller needs one more to release.
        theView->AddRef();
        *view = theView;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(WebView2Colour*) override {
        return unexpected("get_DefaultBackgroundColor");
    }
    HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(WebView2Colour colour) override {
        // Alpha comes first: opaque black reads "255,0,0,0".
        record("controller.DefaultBackgroundColor=" + std::to_string(colour.alpha) + "," +
               std::to_string(colour.red) + "," + std::to_string(colour.green) + "," +
               std::to_string(colour.blue));
        return S_OK;
    }
};

// The first object the shell receives. From it come the controller, which leads to the view, and
// the responses to page requests.
class Environment final : public Object<ICoreWebView2Environment> {
  public:
    Environment() : Object({IID_ICoreWebView2Environment}) {}
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) override {
        // Zeroed, so a window without a title is logged with an empty one; a title longer than 127
        // characters is cut.
        wchar_t title[128]{};
        GetWindowTextW(parent, title, 128);
        record("CreateCoreWebView2Controller in \"" + utf8(title) + "\"");
        // Keeps the handler alive until the posted work below has called it.
        done->AddRef();
        later([done] {
            // Must be set before Invoke, because the shell's handler may ask the controller for
            // its view straight away.
            theView = new View();
            auto* controller = new Controller();
            done->Invoke(S_OK, controller);
            // Gives up the reference from new. If the handler took none of its own, the controller
            // is destroyed here.
            controller->Release();
            done->Release();
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE
    CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                              ICoreWebView2WebResourceResponse** response) override {
        std::string body;
        char buffer[4096];
        ULONG read = 0;
        // Reads to the end in blocks of up to 4096 bytes. At the end of a stream Read may still
        // report success, so the zero count is what ends the loop. A null stream gives an empty
        // body.
        while (content != nullptr && SUCCEEDED(content->Read(buffer, sizeof buffer, &read)) &&
               read > 0) {
            body.append(buffer, read);
        }
        // Gives a line such as "response 200 OK [headers] body". Line breaks in the headers or
        // body are kept, so one response can span several lines of the log.
        record("response " + std::to_string(status) + " " + utf8(reason) + " [" + utf8(headers) +
               "] " + body);
        *response = new Response();
        return S_OK;
    }
};

// Builds the arguments for one event, calls the shell's handler directly and turns its answer into
// a number. The view must exist and the shell must have subscribed to the event, since the handler
// is used without a null check.
LRESULT fireEvent(const std::string& event, const std::string& first, const std::string& second) {
    if (event == "navigation" || event == "frameNavigation") {
        auto* handler = theView->handler<ICoreWebView2NavigationStartingEventHandler>(
            event == "navigation" ? "NavigationStarting" : "FrameNavigationStarting");
        auto* args = new NavigationArgs(first);
        handler->Invoke(theView, args);
        // Read before Release, which destroys the arguments unless the handler took a reference.
        LRESULT cancelled = args->cancelled();
        args->Release();
        return cancelled;
    }
    if (event == "newWindow") {
        auto* args = new NewWindowArgs();
        theView->handler<ICoreWebView2NewWindowRequestedEventHandler>("NewWindowRequested")
            ->Invoke(theView, args);
        LRESULT handled = args->handled();
        args->Release();
        return handled;
    }
    if (event == "completed") {
        // The handler gets null in place of arguments, so it may use this event only as a signal.
        theView->handler<ICoreWebView2NavigationCompletedEventHandler>("NavigationCompleted")
            ->Invoke(theView, nullptr);
        return 1;
    }
    if (event == "message" || event == "jsonMessage") {
        // Here first is the sender's address and second the message text; only "message" lets the
        // text be read as a string.
        auto* args = new MessageArgs(first, second, event == "message");
        theView->handler<ICoreWebView2WebMessageReceivedEventHandler>("WebMessageReceived")
            ->Invoke(theView, args);
        args->Release();
        return 1;
    }
    if (event == "resource") {
        auto* args = new ResourceArgs(first);
        theView->handler<ICoreWebView2WebResourceRequestedEventHandler>("WebResourceRequested")
            ->Invoke(theView, args);
        LRESULT answered = args->answered();
        args->Release();
        return answered;
    }
    if (event == "processFailed") {
        // The kind arrives as text and must start with a decimal number, or std::stoi throws.
        auto* args = new FailureArgs(std::stoi(first));
        theView->handler<ICoreWebView2ProcessFailedEventHandler>("ProcessFailed")
            ->Invoke(theView, args);
        args->Release();
        return 1;
    }
    // An unknown event name gives -1, which a test can tell from 0, the answer of a handler that
    // declined.
    return -1;
}

// Runs the shell's handler for `event`, recording when it was fired and when the handler
// returned.
LRESULT fire(const std::string& event, const std::string& first, const std::string& second) {
    // What the handler calls is logged between this line and the "handled" one, so a test can tie
    // the calls to the event. The second string, such as a message's text, is not logged.
    record("fire " + event + " " + first);
    LRESULT result = fireEvent(event, first, second);
    record("handled " + event);
    return result;
}

}  // namespace
}  // namespace velmora::shell::webview2

using namespace velmora::shell::webview2;

extern "C" {

__declspec(dllexport) HRESULT STDMETHODCALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool checkRunningInstance, int runtimeType, LPCWSTR userDataFolder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
    // Logs each argument in order, with the flag as 0 or 1, so a test can check the user data
    // folder and whether options were passed.
    record("CreateWebViewEnvironmentWithOptionsInternal " + std::to_string(checkRunningInstance) +
           " " + std::to_string(runtimeType) + " " + utf8(userDataFolder) + " " +
           (options == nullptr ? "no options" : "options"));
    WNDCLASSW type{};
    type.lpfnWndProc = runOnWindowThread;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"VelmoraStandInRuntime";
    // A second environment in the same process finds the class already registered. The failure
    // does no harm, because the window below is created from the existing class.
    RegisterClassW(&type);
    // A message-only window, never shown. It belongs to the calling thread, which is what makes
    // posted completions and fired events run there, provided that thread dispatches messages.
    messageWindow = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                    nullptr, type.hInstance, nullptr);
    done->AddRef();
    // A runtime that cannot start its browser process says so when the environment is due.
    wchar_t failure[32]{};
    // Only the length matters: an unset or empty variable gives 0, while "yes" gives 3. A value
    // too long for the buffer gives the size it needs, which also counts as set. It is read now
    // and captured, so a later change does not affect this request.
    bool fails = GetEnvironmentVariableW(failEnvironmentVariable, failure, 32) > 0;
    later([done, fails] {
        auto* environment = fails ? nullptr : new Environment();
        // The export itself has already returned S_OK, so a refusal reaches the shell only here,
        // as an error code with a null environment.
        done->Invoke(fails ? HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) : S_OK, environment);
        if (environment != nullptr) {
            environment->Release();
        }
        done->Release();
    });
    return S_OK;
}

// Every call recorded so far, one a line.
__declspec(dllexport) void StandInCalls(char* out, int size) {
    std::lock_guard guard(logLock);
    std::string all;
    for (const std::string& call : calls) {
        all += call + "\n";
    }
    // Copies at most size - 1 characters and ends them with a null. When the buffer is too small
    // the newest calls are the ones lost.
    lstrcpynA(out, all.c_str(), size);
}

// Empties the log and the kept script but leaves the window, the view and its handlers, so a test
// can clear the start-up calls and go on firing events.
__declspec(dllexport) void StandInReset() {
    std::lock_guard guard(logLock);
    calls.clear();
    injectedScript.clear();
}

// Gives an empty string until the shell has added a script, and again after StandInReset.
__declspec(dllexport) void StandInScript(char* out, int size) {
    std::lock_guard guard(logLock);
    lstrcpynA(out, injectedScript.c_str(), size);
}

// Runs one of the runtime's events on the window's thread and waits for the shell's handler:
// navigation and frameNavigation (1 when cancelled), newWindow (1 when handled), completed,
// message and jsonMessage (source, text), resource (1 when answered), processFailed (kind).
__declspec(dllexport) int StandInFire(const char* event, const char* first, const char* second) {
    // Copies the three strings, so none of them may be null.
    std::function<LRESULT()> work = [event = std::string(event), first = std::string(first),
                                     second = std::string(second)] {
        return fire(event, first, second);
    };
    // SendMessageW returns only after the window procedure has run the work, so a local variable
    // lives long enough, and the 0 tells the procedure not to delete it. Called from another
    // thread, this waits until the window's thread processes messages.
    return static_cast<int>(
        SendMessageW(messageWindow, runMessage, 0, reinterpret_cast<LPARAM>(&work)));
}
}
