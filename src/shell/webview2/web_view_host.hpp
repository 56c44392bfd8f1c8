#pragma once

#include <filesystem>

#include "shell/webview2/host_state.hpp"

namespace velmora::shell::webview2 {

// Creates the environment through the runtime's `library` with its profile in `profile`, then
// the controller in the host's window, sets the view up and loads the start page. Runs its
// steps as the runtime calls back on the window's thread; a step that fails ends the process
// with status 1. `ready` runs once the view is set up.
void createWebView(HostState& host, const std::filesystem::path& library,
                   const std::filesystem::path& profile, std::function<void()> ready);

}  // namespace velmora::shell::webview2
