/*
 * Gives a WebDriver session the launcher's own view: the context announces the session, and the
 * session then asks for a view.
 */
#include "shell/gtk/automation.hpp"

#include "platform/environment_variables.hpp"

namespace velmora::shell::gtk {
namespace {

WebKitWebView* onAutomationWantsView(WebKitAutomationSession*, gpointer view) {
    // Read through the caller's pointer only now, so the view may be created after
    // `allowAutomation` was called.
    return *static_cast<WebKitWebView* const*>(view);
}

void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
    g_signal_connect(session, "create-web-view", G_CALLBACK(onAutomationWantsView), view);
}

}  // namespace

void allowAutomation(WebKitWebContext* context, WebKitWebView* const* view) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(onAutomationStarted),
                     const_cast<WebKitWebView**>(view));
}

void refuseRemoteInspection() {
    // Must happen before WebKit starts, as it takes these from the environment.
    platform::setEnvironmentVariable("WEBKIT_INSPECTOR_SERVER", std::nullopt);
    platform::setEnvironmentVariable("WEBKIT_INSPECTOR_HTTP_SERVER", std::nullopt);
}

}  // namespace velmora::shell::gtk
