#pragma once

#include <windows.h>

#include "shell/shell.hpp"
#include "shell/ui_queue.hpp"

namespace velmora::shell::webview2 {

// The window operations the back end asks for, carried to the window's thread while the loop
// runs. Never freed: calls still running after the window has closed may reach it until the
// process ends, and then find the queue closed.
class WindowContext : public ShellContext {
  public:
    void attach(HWND window);

    void minimise() override;
    void toggleMaximise() override;
    void quit() override;
    void openLink(const std::string& link) override;
    Status copyText(const std::string& text) override;
    void log(std::string_view line) override;

    UiQueue& ui() { return ui_; }

  private:
    HWND window_ = nullptr;
    UiQueue ui_;
};

}  // namespace velmora::shell::webview2
