#pragma once

#include <string>
#include <string_view>

#include <gtk/gtk.h>

#include "shell/shell.hpp"
#include "shell/ui_queue.hpp"

namespace velmora::shell::gtk {

// The window operations the back end asks for, carried over to the main loop while it runs.
// Never freed: calls still running when the window has closed may reach it until the process
// ends, and then find the queue closed.
class GtkShellContext : public ShellContext {
  public:
    explicit GtkShellContext(GtkWindow* window) : window_(window) {}

    void minimise() override;
    void toggleMaximise() override;
    void quit() override;
    void openLink(const std::string& link) override;
    Status copyText(const std::string& text) override;
    void log(std::string_view line) override;

    UiQueue& ui() { return ui_; }

  private:
    GtkWindow* window_;
    UiQueue ui_;
};

}  // namespace velmora::shell::gtk
