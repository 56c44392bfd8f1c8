/*
 * Writes the bytes to a new file next to the target, flushes and closes it, then moves it over the
 * target. A step runs only if the ones before it succeeded, and the first error is the one
 * returned. Once the temporary file exists, a failure in a later step ends by deleting it.
 */
#include "platform/write_file_atomically.hpp"

#include <windows.h>

#include <atomic>
#include <string>
#include <system_error>

#include "platform/windows/last_error.hpp"

namespace velmora::platform {
namespace {

// Unique per process and per call, so concurrent writers (threads or several launchers) never
// share a temporary file.
std::filesystem::path temporaryBeside(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temporary = path;
    temporary +=
        L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
    return temporary;
}

Status writeAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit length, so one call is given at most 1 GiB: 2.5 GiB goes out as
        // 1, 1 and 0.5 GiB if each call writes its whole piece.
        DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
            return lastErrorFailure();
        }
        bytes.remove_prefix(written);
    }
    if (!FlushFileBuffers(file)) {
        return lastErrorFailure();
    }
    return {};
}

// The replacing move would fail on a read-only file too, but only after the new content had
// been written out beside it.
Status checkWritable(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        // The attribute query succeeded and so left no error of its own for lastErrorFailure to
        // pick up. A missing file passes this check, which lets new files be created.
        SetLastError(ERROR_ACCESS_DENIED);
        return lastErrorFailure();
    }
    return {};
}

}  // namespace

Status writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    if (Status writable = checkWritable(path); !writable) {
        return writable;
    }
    std::filesystem::path temporary = temporaryBeside(path);
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return lastErrorFailure();
    }
    Status written = writeAll(file, bytes);
    // Closed before the move because the handle was opened without sharing. A close error counts
    // only if writing succeeded, so it never hides an earlier one.
    if (!CloseHandle(file) && written.ok()) {
        written = lastErrorFailure();
    }
    if (written.ok() && !MoveFileExW(temporary.c_str(), path.c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        written = lastErrorFailure();
    }
    if (!written.ok()) {
        DeleteFileW(temporary.c_str());
    }
    return written;
}

}  // namespace velmora::platform
