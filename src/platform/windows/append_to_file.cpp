#include "platform/append_to_file.hpp"

#include <windows.h>

#include "platform/windows/last_error.hpp"

namespace velmora::platform {

Status appendToFile(const std::filesystem::path& path, std::string_view bytes) {
    // Append-only access: the system puts every write at the end of the file as it is then,
    // whoever else appends. Others may read, append, and rename the file away while it is open.
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return Failure{lastErrorText(), ErrorKind::io};
    }
    DWORD written = 0;
    const BOOL wrote =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    Status outcome;
    if (!wrote) {
        outcome = Failure{lastErrorText(), ErrorKind::io};
    } else if (written != bytes.size()) {
        SetLastError(ERROR_DISK_FULL);
        outcome = Failure{lastErrorText(), ErrorKind::io};
    }
    CloseHandle(file);
    return outcome;
}

}  // namespace velmora::platform
