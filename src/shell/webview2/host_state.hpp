#pragma once

#include <windows.h>

#include <wrl/client.h>

#include "shell/page_gate.hpp"
#include "shell/shell.hpp"
#include "shell/webview2/webview2_interfaces.hpp"
#include "shell/webview2/window_context.hpp"

namespace velmora::shell::webview2 {

using Microsoft::WRL::ComPtr;

// Everything the window procedure and the web view's handlers reach, alive until `run` returns.
struct HostState {
    HostState(const WindowSettings& windowSettings, PageGate pageGate)
        : settings(windowSettings), gate(std::move(pageGate)) {}

    const WindowSettings& settings;
    const PageGate gate;
    HWND window = nullptr;
    WindowContext* context = nullptr;
    ComPtr<ICoreWebView2Environment> environment;
    ComPtr<ICoreWebView2Controller> controller;
    ComPtr<ICoreWebView2> view;
    bool shown = false;
};

// Ends the process with status 1 after writing why on the standard output: the web view could
// not be created.
[[noreturn]] void failWebView(const std::string& why);

}  // namespace velmora::shell::webview2
