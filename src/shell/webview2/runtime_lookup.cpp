/*
 * Finds an installed runtime by reading registry strings and accepting the first candidate whose
 * library is on disk. findRuntime takes the keys in the caller's order, and findIn tries two
 * routes for each: the client key's folder joined with its version, then the client-state key's
 * version folder. Nothing is cached, so each call reads the registry and the disk again.
 */
#include "shell/webview2/runtime_lookup.hpp"

#include "platform/file_existence.hpp"
#include "platform/windows/wide_text.hpp"

namespace velmora::shell::webview2 {
namespace {

constexpr const wchar_t* runtimeId = L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// A string value of at most a path's length; nothing when absent, empty or of another type.
std::optional<std::wstring> readText(HKEY root, const std::wstring& path, const wchar_t* name) {
    wchar_t buffer[MAX_PATH * 2]{};
    // RegGetValueW counts in bytes, not characters: 520 wide characters are 1040 bytes. A value
    // that does not fit fails the call and reads as absent.
    DWORD size = sizeof buffer;
    // RRF_RT_REG_SZ also makes the value's terminating zero certain.
    if (RegGetValueW(root, path.c_str(), name, RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr,
                     buffer, &size) != ERROR_SUCCESS ||
        buffer[0] == L'\0') {
        return std::nullopt;
    }
    return std::wstring(buffer);
}

std::filesystem::path libraryIn(const std::filesystem::path& versionFolder) {
    return versionFolder / L"EBWebView" / L"x64" / L"EmbeddedBrowserWebView.dll";
}

bool usable(const std::filesystem::path& library) {
    return library.is_absolute() && platform::fileExists(library);
}

std::optional<InstalledRuntime> findIn(const RuntimeKey& key) {
    std::optional<std::wstring> version = readText(key.root, key.client, L"pv");
    // An empty optional never equals the text, so an absent "pv" goes on to the client-state
    // route, while the placeholder ends the search of this key altogether.
    if (version == L"0.0.0.0") {
        return std::nullopt;
    }
    if (version) {
        if (std::optional<std::wstring> location = readText(key.root, key.client, L"location")) {
            std::filesystem::path library = libraryIn(std::filesystem::path(*location) / *version);
            if (usable(library)) {
                return InstalledRuntime{platform::fromWide(*version), library};
            }
        }
    }
    if (std::optional<std::wstring> folder = readText(key.root, key.clientState, L"EBWebView")) {
        std::filesystem::path versionFolder = std::filesystem::path(*folder);
        // A trailing separator leaves an empty last part, not the version's name.
        if (!versionFolder.has_filename()) {
            versionFolder = versionFolder.parent_path();
        }
        std::filesystem::path library = libraryIn(versionFolder);
        if (usable(library)) {
            return InstalledRuntime{
                platform::fromWide(version.value_or(versionFolder.filename().wstring())), library};
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<RuntimeKey> installedRuntimeKeys() {
    const std::wstring client = std::wstring(L"Microsoft\\EdgeUpdate\\Clients\\") + runtimeId;
    const std::wstring state = std::wstring(L"Microsoft\\EdgeUpdate\\ClientState\\") + runtimeId;
    // WOW6432Node is spelled out because readText asks for the 64-bit registry view, which does
    // not redirect to it.
    return {{HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\" + client,
             L"SOFTWARE\\WOW6432Node\\" + state},
            {HKEY_CURRENT_USER, L"Software\\" + client, L"Software\\" + state}};
}

std::optional<InstalledRuntime> findRuntime(std::span<const RuntimeKey> keys) {
    for (const RuntimeKey& key : keys) {
        if (std::optional<InstalledRuntime> found = findIn(key)) {
            return found;
        }
    }
    return std::nullopt;
}

}  // namespace velmora::shell::webview2
