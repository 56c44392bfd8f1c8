#include "platform/dynamic_library.hpp"

#include <windows.h>

#include <utility>

#include "core/utf8.hpp"
#include "platform/system_error.hpp"
#include "platform/windows/last_error.hpp"

namespace velmora::platform {

Result<DynamicLibrary> DynamicLibrary::load(const std::filesystem::path& path) {
    // A relative path would be looked for along the search order, the current folder included,
    // where a file of that name may have been planted.
    if (!path.is_absolute()) {
        return Failure{"путь не абсолютный: " + pathToUtf8(path), ErrorKind::invalidInput};
    }
    // A damaged file must end in an error text, never in a system dialog the player has to
    // dismiss before the launcher answers again.
    DWORD previousMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    // What the library itself imports comes from its own folder and System32 only.
    HMODULE handle = LoadLibraryExW(
        path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    const DWORD error = handle == nullptr ? GetLastError() : ERROR_SUCCESS;
    SetThreadErrorMode(previousMode, nullptr);
    if (handle == nullptr) {
        return systemFailure(static_cast<int>(error));
    }
    return DynamicLibrary(reinterpret_cast<void*>(handle));
}

Result<DynamicLibrary::Procedure> DynamicLibrary::procedure(std::string_view name) const {
    if (handle_ == nullptr) {
        return Failure{"библиотека не загружена", ErrorKind::invalidInput};
    }
    FARPROC address = GetProcAddress(static_cast<HMODULE>(handle_), std::string(name).c_str());
    if (address == nullptr) {
        return lastErrorFailure();
    }
    return reinterpret_cast<Procedure>(address);
}

void DynamicLibrary::unload() {
    if (handle_ != nullptr) {
        FreeLibrary(static_cast<HMODULE>(std::exchange(handle_, nullptr)));
    }
}

}  // namespace velmora::platform
