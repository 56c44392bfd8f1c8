#pragma once

#include <string_view>
#include <vector>

#include "shell/shell.hpp"
#include "shell/webview2/runtime_check.hpp"
#include "shell/webview2/runtime_lookup.hpp"

namespace velmora::shell::webview2 {

// The page's fixed origin. Every request to it is answered from the embedded files and never
// reaches a network; a ".localhost" name would only ever resolve to this machine anyway.
inline constexpr std::string_view pageOrigin = "https://velmora.localhost";

// Where the shell looks for the runtime and who installs it when it is missing; `run` uses the
// system's keys and installer, tests their own.
struct RuntimeSource {
    std::vector<RuntimeKey> keys;
    RuntimeInstaller& installer;
};

// Checks the runtime (asking to install it when it is missing or old), then opens the window
// and blocks until it has closed and the shut-down hook has returned. A start-up failure
// returns its error without running either hook; unless the player has seen it already (the
// runtime check's own boxes, or Cancel), it is also shown in the installer's error box.
Status runWebView2(const WindowSettings& settings, const RuntimeSource& runtime);

}  // namespace velmora::shell::webview2
