#include "platform/file_existence.hpp"

#include <windows.h>

#include <optional>

namespace velmora::platform {
namespace {

struct Target {
    DWORD attributes = 0;
    DWORD type = FILE_TYPE_UNKNOWN;
};

// What the path leads to. GetFileAttributesW would describe a junction or a symbolic link
// itself; opening the path follows it to its target, and fails when it is gone.
std::optional<Target> target(const std::filesystem::path& path) {
    if (path.empty()) {
        return std::nullopt;
    }
    HANDLE file =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    BOOL read = GetFileInformationByHandle(file, &information);
    DWORD type = GetFileType(file);
    CloseHandle(file);
    if (!read) {
        return std::nullopt;
    }
    return Target{information.dwFileAttributes, type};
}

}  // namespace

bool fileExists(const std::filesystem::path& path) {
    std::optional<Target> found = target(path);
    return found && (found->attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool dirExists(const std::filesystem::path& path) {
    std::optional<Target> found = target(path);
    return found && (found->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool regularFileExists(const std::filesystem::path& path) {
    std::optional<Target> found = target(path);
    return found && (found->attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           found->type == FILE_TYPE_DISK;
}

}  // namespace velmora::platform
