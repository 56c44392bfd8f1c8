/*
 * Recognises Wine by the wine_get_version export, which its ntdll.dll has and Windows' own lacks.
 */
#include <windows.h>

#include "wine.hpp"

namespace velmora::testsupport {

bool runsUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace velmora::testsupport
