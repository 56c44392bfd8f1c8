/*
 * Shows a modal error box and ends the process once it is dismissed.
 */
#include "shell/gtk/crash_dialog.hpp"

#include <cstdlib>

namespace velmora::shell::gtk {

void reportCrashAndExit(GtkWindow* window) {
    GtkWidget* box = gtk_message_dialog_new(
        window, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
        "The web process crashed and the application needs to be restarted.");
    gtk_dialog_run(GTK_DIALOG(box));
    // Skips static destructors, which could pull globals from under running threads.
    std::_Exit(EXIT_FAILURE);
}

}  // namespace velmora::shell::gtk
