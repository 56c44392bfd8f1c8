#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmora::shell::webview2 {

// Where one installation scope of the WebView2 runtime (machine-wide or the user's own) is
// recorded by its updater: the client key, with the version in "pv" and the install folder in
// "location", and the client-state key, whose "EBWebView" names the version's own folder.
struct RuntimeKey {
    HKEY root;
    std::wstring client;
    std::wstring clientState;
};

// The runtime's EdgeUpdate keys, in the order they are asked: machine-wide (under WOW6432Node,
// where the 32-bit updater writes), then the user's own install.
std::vector<RuntimeKey> installedRuntimeKeys();

struct InstalledRuntime {
    std::string version;
    // EmbeddedBrowserWebView.dll of that version, whose export creates the environment: always
    // an absolute path to a file that existed when it was found.
    std::filesystem::path library;
};

// The first runtime the keys lead to, asking each scope's client key and then its client-state
// key. A candidate counts only as an absolute path to an existing file: a key without a folder
// would name a path relative to the current folder, where anyone may have put a file of that
// name. A version is the client key's "pv" (the folder's own name for the client-state key
// when "pv" is absent); the updater's "0.0.0.0" placeholder names none. Nothing when no key
// leads to a runtime.
std::optional<InstalledRuntime> findRuntime(std::span<const RuntimeKey> keys);

}  // namespace velmora::shell::webview2
