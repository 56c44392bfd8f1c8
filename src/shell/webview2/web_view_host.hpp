#pragma once

#include <filesystem>
#include <functional>

#include "core/result.hpp"
#include "shell/webview2/host_state.hpp"

namespace velmora::shell::webview2 {

// Loads the runtime's `library` (an absolute path; its imports only from its own folder and
// System32), creates the environment through it with its profile in `profile`, then the
// controller in the host's window, sets the view up and loads the start page. Runs its steps
// as the runtime calls back on the window's thread. Fails at once when the library cannot be
// had; a later step that fails becomes `host.failure` and ends the message loop. `ready` runs
// once the view is set up and the start page asked for.
Status createWebView(HostState& host, const std::filesystem::path& library,
                     const std::filesystem::path& profile, std::function<void()> ready);

}  // namespace velmora::shell::webview2
