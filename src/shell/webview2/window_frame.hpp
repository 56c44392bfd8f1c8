#pragma once

#include <windows.h>

#include "shell/resize_zone.hpp"
#include "shell/webview2/host_state.hpp"

namespace velmora::shell::webview2 {

// The system's hit-test code for a zone of the frame.
LRESULT hitTestCode(ResizeZone zone);

// Registers the window class and creates the frameless window, hidden, centred on the primary
// monitor at the settings' size in its pixels.
HWND createFramelessWindow(HostState& host);

// How far a maximised window reaches past its monitor on each side (its frame and padded
// border) at `dpi`, which WM_NCCALCSIZE keeps back.
SIZE maximisedOverhang(unsigned dpi);

// The web view's rectangle: the client area less the resize band, which the window itself
// keeps so that the system resizes from it; all of it while maximised.
RECT webViewBounds(HWND window);

// Fits the view to the window: hidden while the window is minimised, so the page stops drawing
// (its timers go on, throttled as a hidden page's are); otherwise visible over webViewBounds.
void fitWebView(HostState& host);

// Starts a system move of the window from the pressed primary button, as a caption would.
void startMove(HWND window);

}  // namespace velmora::shell::webview2
