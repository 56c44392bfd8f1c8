/*
 * Finds the full path of the running program, retrying with a doubled buffer while the name is cut
 * short.
 */
#include "platform/executable_path.hpp"

#include <windows.h>

#include <string>
#include <system_error>

#include "platform/windows/last_error.hpp"

namespace velmora::platform {

Result<std::filesystem::path> executablePath() {
    // Long paths can exceed MAX_PATH; grow until the name fits.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return lastErrorFailure();
        }
        // A result equal to the buffer size means truncation: a 300-character path returns 260 at
        // first, then 300 in a buffer of 520.
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace velmora::platform
