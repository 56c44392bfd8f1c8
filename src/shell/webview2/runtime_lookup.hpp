#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmora::shell::webview2 {

// One registry key where an installer of the WebView2 runtime records it: its version in the
// value "pv" and its install folder in "location".
struct RuntimeKey {
    HKEY root;
    std::wstring path;
};

// The runtime's EdgeUpdate client keys, in the order they are asked: machine-wide (under
// WOW6432Node, where the 32-bit updater writes), then the user's own install.
std::vector<RuntimeKey> installedRuntimeKeys();

struct InstalledRuntime {
    std::string version;
    // EmbeddedBrowserWebView.dll of that version, whose export creates the environment.
    std::filesystem::path library;
};

// The first key that names an installed runtime; nothing when none does (no key, an empty
// version or the updater's "0.0.0.0" placeholder).
std::optional<InstalledRuntime> findRuntime(std::span<const RuntimeKey> keys);

}  // namespace velmora::shell::webview2
