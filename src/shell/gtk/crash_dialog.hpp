#pragma once

#include <gtk/gtk.h>

namespace velmora::shell::gtk {

// Says that the page's web process died, then ends the process at once with a failure status;
// the shut-down hook does not run.
[[noreturn]] void reportCrashAndExit(GtkWindow* window);

}  // namespace velmora::shell::gtk
