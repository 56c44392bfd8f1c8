/*
 * Reads and sets variables of this process's environment, converting names and values between
 * narrow and wide text.
 */
#include "platform/environment_variables.hpp"

#include <windows.h>

#include "platform/windows/wide_text.hpp"

namespace velmora::platform {

std::optional<std::string> environmentVariable(std::string_view name) {
    std::wstring wideName = toWide(name);
    // With no buffer the call returns the size including the final null, while the second call
    // returns the length without it: for "abc", 4 and then 3.
    DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0) {
        return std::nullopt;
    }
    std::wstring value(size, L'\0');
    DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
    if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
        return std::nullopt;
    }
    value.resize(length);
    return fromWide(value);
}

void setEnvironmentVariable(std::string_view name, const std::optional<std::string>& value) {
    std::wstring wideName = toWide(name);
    if (value) {
        SetEnvironmentVariableW(wideName.c_str(), toWide(*value).c_str());
    } else {
        // A null value deletes the variable, unlike an empty string.
        SetEnvironmentVariableW(wideName.c_str(), nullptr);
    }
}

}  // namespace velmora::platform
