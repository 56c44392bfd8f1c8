#include "platform/error_text.hpp"

#include <windows.h>

#include "platform/windows/last_error.hpp"
#include "platform/windows/wide_text.hpp"

namespace velmora::platform {
namespace {

// WinHTTP keeps the texts of its own errors (12000 and up) in its module, not in the system's
// table.
constexpr DWORD winHttpFirstError = 12000;
constexpr DWORD winHttpLastError = 12199;

bool isWinHttpError(DWORD code) {
    return code >= winHttpFirstError && code <= winHttpLastError;
}

}  // namespace

std::string errorText(const std::error_code& error) {
    if (error.category() != std::system_category()) {
        return error.message();
    }
    const auto code = static_cast<DWORD>(error.value());
    DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    HMODULE module = isWinHttpError(code) ? GetModuleHandleW(L"winhttp.dll") : nullptr;
    if (module != nullptr) {
        flags |= FORMAT_MESSAGE_FROM_HMODULE;
    }
    wchar_t* buffer = nullptr;
    DWORD length =
        FormatMessageW(flags, module, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr) {
        return isWinHttpError(code) ? "WinHTTP error " + std::to_string(code) : error.message();
    }
    std::wstring text(buffer, length);
    LocalFree(buffer);
    // Same trimming as the standard library: no line break and no final full stop.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
        text.pop_back();
    }
    if (!text.empty() && text.back() == L'.') {
        text.pop_back();
    }
    return fromWide(text);
}

std::string lastErrorText() {
    return errorText(std::error_code(static_cast<int>(GetLastError()), std::system_category()));
}

}  // namespace velmora::platform
