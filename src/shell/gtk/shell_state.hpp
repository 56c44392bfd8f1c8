/*
 * Holds what the setup code and the signal handlers of one window share; handlers receive its
 * address as their data.
 */
#pragma once

#include <memory>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/gtk/gtk_context.hpp"
#include "shell/gtk/window_frame.hpp"
#include "shell/page_channel.hpp"
#include "shell/page_gate.hpp"
#include "shell/shell.hpp"

namespace velmora::shell::gtk {

// Everything the window's signal handlers reach, alive until `run` returns.
struct ShellState {
    ShellState(const WindowSettings& windowSettings, PageGate pageGate)
        : settings(windowSettings), gate(std::move(pageGate)) {}

    const WindowSettings& settings;
    const PageGate gate;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    GtkShellContext* context = nullptr;
    std::unique_ptr<WindowFrame> frame;
    // Declared after `frame`, so it is destroyed first: its move callback holds a raw pointer to
    // the frame.
    std::unique_ptr<PageChannel> channel;
    bool shown = false;
};

}  // namespace velmora::shell::gtk
