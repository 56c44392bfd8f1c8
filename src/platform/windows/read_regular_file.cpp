#include "platform/read_regular_file.hpp"

#include <windows.h>

#include "platform/windows/last_error.hpp"

namespace velmora::platform {
namespace {

struct File {
    HANDLE handle;
    ~File() {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
};

Failure lastFailure() {
    const DWORD error = GetLastError();
    const std::string text = lastErrorText();
    return Failure{text, error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                             ? ErrorKind::notFound
                             : ErrorKind::io};
}

}  // namespace

Result<std::string> readRegularFile(const std::filesystem::path& path, std::size_t limit) {
    File file{CreateFileW(path.c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) {
        return lastFailure();
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file.handle) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(file.handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Failure{"not a regular file", ErrorKind::invalidInput};
    }
    const ULONGLONG size = (ULONGLONG{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    if (size > limit) {
        return Failure{"larger than " + std::to_string(limit) + " bytes", ErrorKind::invalidInput};
    }
    // The file may grow while it is read: one byte beyond the limit shows that.
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::size_t filled = 0;
    while (filled < text.size()) {
        DWORD got = 0;
        if (!ReadFile(file.handle, text.data() + filled, static_cast<DWORD>(text.size() - filled),
                      &got, nullptr)) {
            return lastFailure();
        }
        if (got == 0) {
            break;
        }
        filled += got;
    }
    if (filled > limit) {
        return Failure{"larger than " + std::to_string(limit) + " bytes", ErrorKind::invalidInput};
    }
    text.resize(filled);
    return text;
}

}  // namespace velmora::platform
