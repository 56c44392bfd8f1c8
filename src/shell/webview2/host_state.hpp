#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <wrl/client.h>

#include "shell/page_channel.hpp"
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
    std::unique_ptr<PageChannel> channel;
    ComPtr<ICoreWebView2Environment> environment;
    ComPtr<ICoreWebView2Controller> controller;
    ComPtr<ICoreWebView2> view;
    bool shown = false;
    // Whether the view is visible: not while the window is minimised.
    bool viewVisible = false;
    // Why the web view could not be set up; the loop ends once it is set.
    std::optional<Failure> failure;
};

}  // namespace velmora::shell::webview2
