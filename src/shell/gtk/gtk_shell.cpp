#include <atomic>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <sys/random.h>
#include <thread>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/json_writer.hpp"
#include "platform/environment_variables.hpp"
#include "platform/executable_path.hpp"
#include "shell/gtk/bridge_script.hpp"
#include "shell/gtk/page_scheme.hpp"
#include "shell/gtk/window_frame.hpp"
#include "shell/shell.hpp"

namespace velmora::shell {
namespace {

using gtk::WindowFrame;

// Runs `work` on the main loop's thread, whichever thread asks.
template <class Work>
void onMainThread(Work work) {
    auto* task = new Work(std::move(work));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) {
            (*static_cast<Work*>(data))();
            return G_SOURCE_REMOVE;
        },
        task, [](gpointer data) { delete static_cast<Work*>(data); });
}

class GtkShellContext : public ShellContext {
  public:
    explicit GtkShellContext(GtkWindow* window) : window_(window) {}

    void minimise() override {
        onMainThread([window = window_] { gtk_window_iconify(window); });
    }
    void toggleMaximise() override {
        onMainThread([window = window_] {
            if (gtk_window_is_maximized(window)) {
                gtk_window_unmaximize(window);
            } else {
                gtk_window_maximize(window);
            }
        });
    }
    void quit() override {
        if (!quitting_.exchange(true)) {
            onMainThread([] { gtk_main_quit(); });
        }
    }
    void openLink(const std::string& link) override {
        // Through GIO to the desktop's handler for the scheme; no shell ever sees the link.
        onMainThread([this, link] {
            GError* error = nullptr;
            if (!gtk_show_uri_on_window(window_, link.c_str(), GDK_CURRENT_TIME, &error)) {
                log("nothing opened the link: " + std::string(error->message));
                g_error_free(error);
            }
        });
    }
    void log(std::string_view line) override {
        std::lock_guard lock(logLock_);
        std::clog << "velmora-launcher: " << line << std::endl;
    }

    bool quitting() const { return quitting_; }

  private:
    GtkWindow* window_;
    std::atomic<bool> quitting_{false};
    std::mutex logLock_;
};

struct Shell {
    Shell(const WindowSettings& windowSettings, std::string bridgeToken)
        : settings(windowSettings), token(std::move(bridgeToken)) {}

    const WindowSettings& settings;
    std::string token;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    // Never freed: calls still running when the window has closed may reach it until the
    // process ends.
    GtkShellContext* context = nullptr;
    std::unique_ptr<WindowFrame> frame;
    bool shown = false;
};

Result<std::string> randomToken() {
    unsigned char bytes[32];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        return Failure{"no random source for the bridge token"};
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char byte : bytes) {
        token += digits[byte >> 4];
        token += digits[byte & 0xF];
    }
    return token;
}

bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

// The bridge message of a call made by the launcher's own page, or nothing. The channel does
// not say which frame posted, so the view's address alone proves nothing: the caller must also
// hold the token that only the page's injected script knows.
std::optional<std::string> messageFromOwnPage(const Shell& shell, JSCValue* value) {
    const char* uri = webkit_web_view_get_uri(shell.view);
    if (uri == nullptr || !std::string_view(uri).starts_with(std::string(gtk::pageOrigin) + "/") ||
        !jsc_value_is_string(value)) {
        return std::nullopt;
    }
    char* text = jsc_value_to_string(value);
    std::string message(text);
    g_free(text);
    if (!sameText(std::string_view(message).substr(0, shell.token.size()), shell.token)) {
        return std::nullopt;
    }
    return message.substr(shell.token.size());
}

gboolean onCall(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                gpointer data) {
    Shell& shell = *static_cast<Shell*>(data);
    std::optional<std::string> message = messageFromOwnPage(shell, value);
    if (!message) {
        shell.context->log("refused a bridge call from outside the launcher's page");
        webkit_script_message_reply_return_error_message(reply, "refused");
        return TRUE;
    }
    webkit_script_message_reply_ref(reply);
    JSCContext* script = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
    // The reply goes back as a string value to the promise of this very call, never as script
    // text, and only on the main thread.
    shell.settings.bridge(std::move(*message), [reply, script](std::string text) {
        onMainThread([reply, script, text = std::move(text)] {
            JSCValue* result = jsc_value_new_string(script, text.c_str());
            webkit_script_message_reply_return_value(reply, result);
            g_object_unref(result);
            webkit_script_message_reply_unref(reply);
            g_object_unref(script);
        });
    });
    return TRUE;
}

gboolean onDrag(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                gpointer data) {
    Shell& shell = *static_cast<Shell*>(data);
    std::optional<std::string> rest = messageFromOwnPage(shell, value);
    if (rest && rest->empty()) {
        shell.frame->startMove();
    } else {
        shell.context->log("refused a window move from outside the launcher's page");
    }
    JSCValue* nothing = jsc_value_new_null(jsc_value_get_context(value));
    webkit_script_message_reply_return_value(reply, nothing);
    g_object_unref(nothing);
    return TRUE;
}

// The page stays where it was loaded; links leave through OpenURL, never by navigation.
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data) {
    Shell& shell = *static_cast<Shell*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    std::string_view uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // Frames the page writes itself load nothing from elsewhere.
    bool inert = uri == "about:blank" || uri == "about:srcdoc";
    if (!inert && !uri.starts_with(std::string(gtk::pageOrigin) + "/")) {
        shell.context->log("refused to load " + toJson(std::string(uri)));
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    Shell& shell = *static_cast<Shell*>(data);
    if (event == WEBKIT_LOAD_FINISHED && !shell.shown) {
        shell.shown = true;
        gtk_widget_show_all(GTK_WIDGET(shell.window));
        gtk_window_present(shell.window);
    }
}

void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                            gpointer data) {
    Shell& shell = *static_cast<Shell*>(data);
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
        return;
    }
    GtkWidget* box = gtk_message_dialog_new(
        shell.window, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
        "The web process crashed and the application needs to be restarted.");
    gtk_dialog_run(GTK_DIALOG(box));
    std::_Exit(EXIT_FAILURE);
}

// A WebDriver session drives the one launcher view rather than a browser window of its own.
WebKitWebView* onAutomationWantsView(WebKitAutomationSession*, gpointer data) {
    return static_cast<Shell*>(data)->view;
}

void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    g_signal_connect(session, "create-web-view", G_CALLBACK(onAutomationWantsView), data);
}

gboolean refuseContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                           gpointer) {
    return TRUE;
}

gboolean refusePrint(WebKitWebView*, WebKitPrintOperation*, gpointer) {
    return TRUE;
}

gboolean quitOnClose(GtkWidget*, GdkEvent*, gpointer context) {
    static_cast<GtkShellContext*>(context)->quit();
    return TRUE;
}

WebKitWebView* createView(Shell& shell, WebKitWebContext* context) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content, gtk::callChannel, nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content, gtk::dragChannel, nullptr);
    g_signal_connect(content, "script-message-with-reply-received::velmora", G_CALLBACK(onCall),
                     &shell);
    g_signal_connect(content, "script-message-with-reply-received::velmoraDrag", G_CALLBACK(onDrag),
                     &shell);
    const std::string origin = std::string(gtk::pageOrigin) + "/*";
    const char* allowList[] = {origin.c_str(), nullptr};
    std::string source = gtk::bridgeScript(shell.token);
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    auto* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                     "settings", settings, "is-controlled-by-automation",
                     shell.settings.allowAutomation ? TRUE : FALSE, nullptr));
    g_object_unref(settings);
    g_object_unref(content);

    const Colour& colour = shell.settings.background;
    // The view knows only opaque and fully transparent backgrounds.
    GdkRGBA background{colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0,
                       colour.alpha == 0 ? 0.0 : 1.0};
    webkit_web_view_set_background_color(view, &background);
    g_signal_connect(view, "context-menu", G_CALLBACK(refuseContextMenu), nullptr);
    g_signal_connect(view, "print", G_CALLBACK(refusePrint), nullptr);
    g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), &shell);
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), &shell);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), &shell);
    return view;
}

// Cache and page storage live in a folder named like the executable in the user's data folder.
WebKitWebContext* createContext(const Shell& shell) {
    Result<std::filesystem::path> executable = platform::executablePath();
    std::string name = executable ? executable->filename().string() : "velmora-launcher";
    std::filesystem::path profile = std::filesystem::path(g_get_user_data_dir()) / name;
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", profile.c_str(), "base-cache-directory", (profile / "cache").c_str(),
        nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    gtk::registerPageScheme(context, shell.settings.pageFiles);
    if (shell.settings.allowAutomation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(onAutomationStarted),
                         const_cast<Shell*>(&shell));
    }
    return context;
}

GtkWindow* createWindow(const WindowSettings& settings) {
    GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window, settings.title.c_str());
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_resizable(window, TRUE);
    gtk_window_set_default_size(window, settings.width, settings.height);
    GdkGeometry limits{};
    limits.min_width = settings.minWidth;
    limits.min_height = settings.minHeight;
    gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);

    const Colour& colour = settings.background;
    std::string css = "window { background-color: rgb(" + std::to_string(colour.red) + "," +
                      std::to_string(colour.green) + "," + std::to_string(colour.blue) + "); }";
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)),
                                   GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
    return window;
}

}  // namespace

Status run(const WindowSettings& settings) {
    if (!settings.allowAutomation) {
        // Either would open a remote inspector even with developer tools off.
        platform::setEnvironmentVariable("WEBKIT_INSPECTOR_SERVER", std::nullopt);
        platform::setEnvironmentVariable("WEBKIT_INSPECTOR_HTTP_SERVER", std::nullopt);
    }
    if (!gtk_init_check(nullptr, nullptr)) {
        return Failure{"cannot open the display"};
    }
    Result<std::string> token = randomToken();
    if (!token) {
        return token.failure();
    }
    Shell shell{settings, *token};
    shell.window = createWindow(settings);
    shell.context = new GtkShellContext(shell.window);
    WebKitWebContext* context = createContext(shell);
    shell.view = createView(shell, context);
    shell.frame = std::make_unique<WindowFrame>(shell.window, shell.view);
    gtk_container_add(GTK_CONTAINER(shell.window), GTK_WIDGET(shell.view));
    g_signal_connect(shell.window, "delete-event", G_CALLBACK(quitOnClose), shell.context);

    webkit_web_view_load_uri(shell.view, gtk::startPage);
    std::thread([&settings, &context = *shell.context] { settings.startup(context); }).detach();
    gtk_main();

    gtk_widget_destroy(GTK_WIDGET(shell.window));
    settings.shutdown(*shell.context);
    return {};
}

}  // namespace velmora::shell
