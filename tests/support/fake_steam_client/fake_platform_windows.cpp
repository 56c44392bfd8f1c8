/*
 * Finds the library's own folder through the module that contains ownFolder's address, and reads
 * variables and crashes through the Windows API.
 */
#include <windows.h>

#include "fake_platform.hpp"

namespace velmora::fake_steam_client {

std::filesystem::path ownFolder() {
    HMODULE self = nullptr;
    // Leaves the reference count alone, so that asking doesn't keep the library loaded.
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&ownFolder), &self)) {
        return {};
    }
    std::wstring name(MAX_PATH, L'\0');
    DWORD length = GetModuleFileNameW(self, name.data(), static_cast<DWORD>(name.size()));
    name.resize(length);
    return std::filesystem::path(name).parent_path();
}

std::string environmentValue(const char* name) {
    char value[256] = {};
    DWORD length = GetEnvironmentVariableA(name, value, sizeof(value));
    // When the value doesn't fit, the call returns the size it needs, which is at least 256, so an
    // overlong value reads as empty, just like an unset one.
    return length > 0 && length < sizeof(value) ? std::string(value, length) : std::string();
}

void crash() {
    RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    ExitProcess(EXCEPTION_ACCESS_VIOLATION);
}

}  // namespace velmora::fake_steam_client
