#include "shell/webview2/runtime_lookup.hpp"

#include "platform/windows/wide_text.hpp"

namespace velmora::shell::webview2 {
namespace {

constexpr const wchar_t* clientKey =
    L"Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// A string value of at most a path's length; nothing when absent or of another type.
std::optional<std::wstring> readText(HKEY root, const std::wstring& path, const wchar_t* name) {
    wchar_t buffer[MAX_PATH * 2]{};
    DWORD size = sizeof buffer;
    // RRF_RT_REG_SZ also makes the value's terminating zero certain.
    if (RegGetValueW(root, path.c_str(), name, RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr,
                     buffer, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(buffer);
}

}  // namespace

std::vector<RuntimeKey> installedRuntimeKeys() {
    return {{HKEY_LOCAL_MACHINE, std::wstring(L"SOFTWARE\\WOW6432Node\\") + clientKey},
            {HKEY_CURRENT_USER, std::wstring(L"Software\\") + clientKey}};
}

std::optional<InstalledRuntime> findRuntime(std::span<const RuntimeKey> keys) {
    for (const RuntimeKey& key : keys) {
        std::optional<std::wstring> version = readText(key.root, key.path, L"pv");
        if (!version || version->empty() || *version == L"0.0.0.0") {
            continue;
        }
        std::filesystem::path folder = readText(key.root, key.path, L"location").value_or(L"");
        return InstalledRuntime{
            platform::fromWide(*version),
            folder / *version / L"EBWebView" / L"x64" / L"EmbeddedBrowserWebView.dll"};
    }
    return std::nullopt;
}

}  // namespace velmora::shell::webview2
