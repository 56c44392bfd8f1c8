#pragma once

#include <webkit2/webkit2.h>

namespace velmora::shell::gtk {

// Lets a WebDriver session drive `*view` (read when the session starts) instead of opening a
// browser window of its own. Only the test build of the launcher asks for this.
void allowAutomation(WebKitWebContext* context, WebKitWebView* const* view);

// Keeps the remote inspector servers off, which would open even with developer tools off.
void refuseRemoteInspection();

}  // namespace velmora::shell::gtk
