// The yardstick for the launcher's start-up: a plain WebKitGTK window of the same size showing
// the same embedded page, with nothing of the launcher's shell. Usage: bare-window [never]
// [still] ("never" turns compositing off, as the launcher does; "still" shows a page with no
// script and nothing that moves instead, the yardstick for what a window costs at rest).
#include <cstring>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/embedded_page.hpp"

namespace {

void serve(WebKitURISchemeRequest* request, gpointer) {
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path == "/" || path.empty()) {
        path = "/index.html";
    }
    for (const velmora::shell::PageFile& file : velmora::shell::embeddedPageFiles()) {
        if (path.substr(1) == file.path) {
            GInputStream* stream = g_memory_input_stream_new_from_data(
                file.bytes.data(), static_cast<gssize>(file.bytes.size()), nullptr);
            WebKitURISchemeResponse* response =
                webkit_uri_scheme_response_new(stream, static_cast<gint64>(file.bytes.size()));
            std::string type(file.mimeType);
            webkit_uri_scheme_response_set_content_type(response, type.c_str());
            webkit_uri_scheme_request_finish_with_response(request, response);
            g_object_unref(response);
            g_object_unref(stream);
            return;
        }
    }
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void showWhenLoaded(WebKitWebView*, WebKitLoadEvent event, gpointer window) {
    if (event == WEBKIT_LOAD_FINISHED) {
        gtk_widget_show_all(GTK_WIDGET(window));
    }
}

}  // namespace

// The launcher's colours and title, and nothing that runs or moves.
constexpr const char* stillPage =
    "<!doctype html><html lang=\"ru\"><meta charset=\"utf-8\"><title>VELMORA — DayZ "
    "Launcher</title><body style=\"margin:0;background:#14100e;color:#e8e0d8;font:15px "
    "sans-serif\"><h1 style=\"padding:24px\">VELMORA</h1><p style=\"padding:0 24px\">DayZ "
    "Launcher</p></body></html>";

bool asked(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0) {
            return true;
        }
    }
    return false;
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "velmora", serve, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(
        webkit_web_context_get_security_manager(context), "velmora");

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(window), 1120, 760);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    if (asked(argc, argv, "never")) {
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(showWhenLoaded), window);
    if (asked(argc, argv, "still")) {
        webkit_web_view_load_html(view, stillPage, "velmora://app/");
    } else {
        webkit_web_view_load_uri(view, "velmora://app/index.html");
    }
    gtk_main();
    return 0;
}
