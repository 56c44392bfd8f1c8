/*
 * Reads a whole file into a string, provided it is a regular disk file of at most `limit` bytes.
 * The path is opened first, and kind and size are then asked of the open handle, so the checks
 * concern the very file that is read. The size is tested before the read, from the file's
 * information, and again afterwards, from the bytes that came.
 */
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

Failure notRegular() {
    return Failure{"не обычный файл", ErrorKind::invalidInput};
}

}  // namespace

Result<std::string> readRegularFile(const std::filesystem::path& path, std::size_t limit) {
    // Sharing in all three ways lets other programs write, rename or delete the file meanwhile.
    File file{CreateFileW(path.c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) {
        // Taken first, because GetFileAttributesW may replace the last error.
        Failure failure = lastErrorFailure();
        // A folder is refused its opening as a file; it is no regular file, as on Linux.
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return notRegular();
        }
        return failure;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    // Pipes and devices can be opened by path too; the handle's type tells them from files.
    if (GetFileType(file.handle) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(file.handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return notRegular();
    }
    const ULONGLONG size = (ULONGLONG{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    if (size > limit) {
        return Failure{"больше " + std::to_string(limit) + " байт", ErrorKind::invalidInput};
    }
    // The file may grow while it is read: one byte beyond the limit shows that.
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::size_t filled = 0;
    while (filled < text.size()) {
        DWORD got = 0;
        if (!ReadFile(file.handle, text.data() + filled, static_cast<DWORD>(text.size() - filled),
                      &got, nullptr)) {
            return lastErrorFailure();
        }
        // End of file; one that shrank since the size was taken simply gives a shorter text.
        if (got == 0) {
            break;
        }
        filled += got;
    }
    // With a limit and a size of 10 the buffer has 11 bytes; if all are filled, the file has
    // outgrown the limit.
    if (filled > limit) {
        return Failure{"больше " + std::to_string(limit) + " байт", ErrorKind::invalidInput};
    }
    text.resize(filled);
    return text;
}

}  // namespace velmora::platform
