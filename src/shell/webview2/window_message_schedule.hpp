#pragma once

#include <windows.h>

#include "shell/ui_queue.hpp"

namespace velmora::shell::webview2 {

// The window message that carries the UI queue's work; the window procedure hands its
// parameter to `runScheduled`.
inline constexpr UINT scheduledWorkMessage = WM_APP + 1;

// How the UI queue reaches the window's thread: a posted message to `window`.
UiQueue::Schedule windowMessageSchedule(HWND window);

// Runs and frees the work that a scheduled message carries.
void runScheduled(LPARAM work);

}  // namespace velmora::shell::webview2
