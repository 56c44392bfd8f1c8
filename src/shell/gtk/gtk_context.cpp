#include "shell/gtk/gtk_context.hpp"

#include <chrono>

#include "core/log.hpp"

namespace velmora::shell::gtk {

void GtkShellContext::minimise() {
    ui_.post([window = window_] { gtk_window_iconify(window); });
}

void GtkShellContext::toggleMaximise() {
    ui_.post([window = window_] {
        if (gtk_window_is_maximized(window)) {
            gtk_window_unmaximize(window);
        } else {
            gtk_window_maximize(window);
        }
    });
}

void GtkShellContext::quit() {
    // The loop stops taking work at once, so nothing queued behind the quit touches the window.
    ui_.post([this] {
        ui_.close();
        gtk_main_quit();
    });
}

void GtkShellContext::openLink(const std::string& link) {
    // Through GIO to the desktop's handler for the scheme; no shell ever sees the link.
    ui_.post([this, link] {
        GError* error = nullptr;
        if (!gtk_show_uri_on_window(window_, link.c_str(), GDK_CURRENT_TIME, &error)) {
            log("nothing opened the link: " + std::string(error->message));
            g_error_free(error);
        }
    });
}

Status GtkShellContext::copyText(const std::string& text) {
    return callOnUi(
        ui_,
        [text] {
            GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
            gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
            // Handed to the desktop's clipboard manager, where there is one, so that the text
            // outlives the launcher.
            gtk_clipboard_store(clipboard);
            return Status();
        },
        std::chrono::seconds(5));
}

void GtkShellContext::log(std::string_view line) {
    logLine(line);
}

}  // namespace velmora::shell::gtk
