/*
 * Creates the WebKit context and the view for the launcher's page and ties the view's signals to
 * the shared `ShellState`. A call from the page arrives in `onMessage`, goes to the channel with
 * the view's address, and its answer settles the promise of that post. Navigation is put to the
 * gate, and an unexpected end of the web process ends the program. The context is made first,
 * since the view is built on it. Handlers keep the state's address, so it must not move while the
 * view lives.
 */
#include "shell/gtk/web_view.hpp"

#include <filesystem>
#include <string>

#include "core/json_writer.hpp"
#include "platform/executable_path.hpp"
#include "shell/bridge_script.hpp"
#include "shell/gtk/automation.hpp"
#include "shell/gtk/crash_dialog.hpp"
#include "shell/gtk/page_scheme.hpp"

namespace velmora::shell::gtk {
namespace {

// Must match the handler name inside `bridgeTransport` and the part after `::` in the signal name
// in `createContent`, or posts from the page do not reach `onMessage`.
constexpr const char* bridgeChannel = "velmora";

// WebKit's channel answers each post with a promise of the handler's reply text.
constexpr const char* bridgeTransport = R"JS((settle, parse) => {
  const channel = window.webkit.messageHandlers.velmora;
  const postMessage = channel.postMessage.bind(channel);
  return {
    post: (text) => postMessage(text).then((reply) => settle(parse(reply))),
    drag: (text) => {
      postMessage(text);
    },
  };
})JS";

gboolean onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                   gpointer data) {
    ShellState& shell = *static_cast<ShellState*>(data);
    // The view's address, not the sender's: a frame inside the page is told apart by the token.
    const char* uri = webkit_web_view_get_uri(shell.view);
    // A value that is not a string goes on as empty text instead of being converted.
    std::string text;
    if (jsc_value_is_string(value)) {
        char* copy = jsc_value_to_string(value);
        text = copy;
        g_free(copy);
    }
    shell.channel->receive(uri != nullptr ? uri : "", text, [value, reply] {
        // The answer may come after this handler has returned, so the reply and the script context
        // are kept alive by references. The answer function releases them itself and must
        // therefore run no more than once.
        webkit_script_message_reply_ref(reply);
        JSCContext* script = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
        // The reply goes back as a string value to the promise of this very call, never as
        // script text.
        return PageChannel::Answer([reply, script](const std::string& answer) {
            JSCValue* result = jsc_value_new_string(script, answer.c_str());
            webkit_script_message_reply_return_value(reply, result);
            g_object_unref(result);
            webkit_script_message_reply_unref(reply);
            g_object_unref(script);
        });
    });
    // Whatever the shell did not answer, WebKit settles with no value once the handler returns.
    return TRUE;
}

// The page stays where it was loaded; links leave through OpenURL, never by navigation.
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data) {
    ShellState& shell = *static_cast<ShellState*>(data);
    // Refused whatever the address; TRUE tells WebKit that the decision has been made here.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        shell.context->log("refused to open a new window");
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // Response decisions are left to WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    std::string_view uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!shell.gate.mayNavigate(uri)) {
        // Written as a JSON string, so a line break in the address cannot start a new line in the
        // log.
        shell.context->log("refused to load " + toJson(std::string(uri)));
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    ShellState& shell = *static_cast<ShellState*>(data);
    // The window stays hidden until the first load ends, so it does not come up before there is
    // something to show. WebKit reports this event after a failed load too, so the window still
    // appears then. Later loads find `shown` set and do not bring the window to the front again.
    if (event == WEBKIT_LOAD_FINISHED && !shell.shown) {
        shell.shown = true;
        gtk_widget_show_all(GTK_WIDGET(shell.window));
        gtk_window_present(shell.window);
    }
}

void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                            gpointer data) {
    // Termination by API is one the program asked for itself; a crash or an exceeded memory limit
    // goes to the dialog.
    if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
        reportCrashAndExit(static_cast<ShellState*>(data)->window);
    }
}

gboolean refuseContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                           gpointer) {
    // TRUE suppresses WebKit's own menu.
    return TRUE;
}

gboolean refusePrint(WebKitWebView*, WebKitPrintOperation*, gpointer) {
    // TRUE marks the request as handled, so no print dialog opens.
    return TRUE;
}

WebKitUserContentManager* createContent(ShellState& shell) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, bridgeChannel,
                                                                           nullptr);
    g_signal_connect(content, "script-message-with-reply-received::velmora", G_CALLBACK(onMessage),
                     &shell);
    const std::string origin = shell.gate.origin() + "/*";
    const char* allowList[] = {origin.c_str(), nullptr};
    std::string source = bridgeScript(shell.gate.token(), bridgeTransport);
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList, nullptr);
    webkit_user_content_manager_add_script(content, script);
    // The content manager holds its own reference to the script.
    webkit_user_script_unref(script);
    return content;
}

}  // namespace

WebKitWebContext* createWebContext(ShellState& shell) {
    Result<std::filesystem::path> executable = platform::executablePath();
    // The profile directory is named after the executable, so a copy called velmora-test keeps its
    // data and cache in a velmora-test directory of its own. The fixed name serves when the
    // executable's path cannot be found.
    std::string name = executable ? executable->filename().string() : "velmora-launcher";
    std::filesystem::path profile = std::filesystem::path(g_get_user_data_dir()) / name;
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", profile.c_str(), "base-cache-directory", (profile / "cache").c_str(),
        nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    registerPageScheme(context, shell.settings.pageFiles);
    if (shell.settings.allowAutomation) {
        // The view does not exist yet, so its address in the state is passed on and read when a
        // session asks for it.
        allowAutomation(context, &shell.view);
    }
    return context;
}

WebKitWebView* createView(ShellState& shell, WebKitWebContext* context) {
    WebKitUserContentManager* content = createContent(shell);
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    // The context, the content manager and the automation flag can be set only during
    // construction, hence g_object_new with properties.
    auto* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                     "settings", settings, "is-controlled-by-automation",
                     shell.settings.allowAutomation ? TRUE : FALSE, nullptr));
    // The view now holds its own references to both objects.
    g_object_unref(settings);
    g_object_unref(content);

    // Channels from 0 to 255 become 0.0 to 1.0, so 51 gives 0.2. An alpha of 128 becomes 1.0, as
    // only 0 counts as transparent.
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

}  // namespace velmora::shell::gtk
