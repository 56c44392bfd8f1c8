/*
 * Builds the window, the web view and the bridge, runs the GTK main loop until a quit, then
 * destroys the window and calls the shutdown hook. Signal handlers share one `ShellState` on the
 * stack of `run`, filled in stages because the frame needs the view and the channel needs the
 * frame. The startup hook runs on a thread of its own while the main loop serves the page.
 */
#include <string>
#include <thread>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/gtk/automation.hpp"
#include "shell/gtk/main_loop_schedule.hpp"
#include "shell/gtk/page_scheme.hpp"
#include "shell/gtk/shell_state.hpp"
#include "shell/gtk/web_view.hpp"
#include "shell/shell.hpp"

namespace velmora::shell {
namespace {

using gtk::ShellState;

gboolean quitOnClose(GtkWidget*, GdkEvent*, gpointer context) {
    static_cast<gtk::GtkShellContext*>(context)->quit();
    // TRUE keeps GTK from destroying the window here; quitting ends the loop, and `run` destroys
    // the window after that.
    return TRUE;
}

GtkWindow* createWindow(const WindowSettings& settings) {
    GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window, settings.title.c_str());
    // The icon that the Linux package installs in the icon theme, for window lists and task
    // switchers that do not look for the desktop entry.
    gtk_window_set_icon_name(window, "velmora-launcher");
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
    // The style context holds its own reference to the provider.
    g_object_unref(provider);
    return window;
}

}  // namespace

Status run(const WindowSettings& settings) {
    // Done before any WebKit object exists, since the inspector settings come from the
    // environment.
    if (!settings.allowAutomation) {
        gtk::refuseRemoteInspection();
    }
    if (!gtk_init_check(nullptr, nullptr)) {
        return Failure{"cannot open the display", ErrorKind::notFound};
    }
    Result<std::string> token = newBridgeToken();
    if (!token) {
        return token.failure();
    }
    ShellState shell{settings, PageGate(std::string(gtk::pageOrigin), *token)};
    shell.window = createWindow(settings);
    shell.context = new gtk::GtkShellContext(shell.window);
    WebKitWebContext* context = gtk::createWebContext(shell);
    shell.view = gtk::createView(shell, context);
    shell.frame = std::make_unique<gtk::WindowFrame>(shell.window, shell.view);
    shell.channel = std::make_unique<PageChannel>(
        shell.gate, settings.bridge, shell.context->ui(), *shell.context,
        [frame = shell.frame.get()] { frame->startMove(); });
    gtk_container_add(GTK_CONTAINER(shell.window), GTK_WIDGET(shell.view));
    g_signal_connect(shell.window, "delete-event", G_CALLBACK(quitOnClose), shell.context);

    // Opened before the page load and the startup thread, as both can lead to work for this queue.
    shell.context->ui().open(gtk::mainLoopSchedule());
    webkit_web_view_load_uri(shell.view, shell.gate.startPage().c_str());
    // Detached, so a startup still running at quit does not hold up the end of `run`. The thread
    // may then outlive this function, so `settings` must stay valid until the hook returns.
    std::thread([&settings, &context = *shell.context] { settings.startup(context); }).detach();
    gtk_main();

    // Quitting closed the queue before it stopped the loop, so no queued work can reach the window
    // from here on.
    gtk_widget_destroy(GTK_WIDGET(shell.window));
    settings.shutdown(*shell.context);
    return {};
}

}  // namespace velmora::shell
