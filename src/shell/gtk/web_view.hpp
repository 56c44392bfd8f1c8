#pragma once

#include <webkit2/webkit2.h>

#include "shell/gtk/shell_state.hpp"

namespace velmora::shell::gtk {

// The web context: the page's scheme, and cache and page storage in a folder named like the
// executable in the user's data folder.
WebKitWebContext* createWebContext(ShellState& shell);

// The view of the launcher's page: the bridge script at document start, the bridge channel
// behind the gate, navigation kept to the page, no context menu, printing or developer tools,
// the window shown once the page has loaded, and the crash dialog when its process dies.
WebKitWebView* createView(ShellState& shell, WebKitWebContext* context);

}  // namespace velmora::shell::gtk
