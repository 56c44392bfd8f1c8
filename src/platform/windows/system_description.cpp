#include "platform/system_description.hpp"

#include <windows.h>

namespace velmora::platform {
namespace {

// RtlGetVersion tells the real version, where GetVersionEx answers what the manifest allows.
using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
using WineGetVersionFunction = const char*(__cdecl*)();

template <class Function>
Function ntdllFunction(const char* name) {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(ntdll, name)));
}

}  // namespace

std::string systemDescription() {
    std::string text = "Windows";
    if (auto getVersion = ntdllFunction<RtlGetVersionFunction>("RtlGetVersion")) {
        OSVERSIONINFOW version{};
        version.dwOSVersionInfoSize = sizeof version;
        if (getVersion(&version) == 0) {
            // Appended piece by piece: GCC 12 at -O3 takes a chain of temporaries for an
            // overlapping copy (-Wrestrict).
            text += ' ';
            text += std::to_string(version.dwMajorVersion);
            text += '.';
            text += std::to_string(version.dwMinorVersion);
            text += ", сборка ";
            text += std::to_string(version.dwBuildNumber);
        }
    }
    if (auto wineVersion = ntdllFunction<WineGetVersionFunction>("wine_get_version")) {
        text += ", Wine ";
        text += wineVersion();
    }
    return text;
}

}  // namespace velmora::platform
