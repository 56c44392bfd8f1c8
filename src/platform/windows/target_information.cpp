/*
 * Opens whatever a path leads to, asks one question of the handle and closes it again.
 */
#include "platform/windows/target_information.hpp"

namespace velmora::platform {
namespace {

// Opening the path follows every junction and symbolic link to what it leads to.
HANDLE openTarget(const std::filesystem::path& path) {
    if (path.empty()) {
        return INVALID_HANDLE_VALUE;
    }
    // Zero access rights are enough to query the handle and do not require the right to read the
    // contents. FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder.
    return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

std::optional<BY_HANDLE_FILE_INFORMATION> targetInformation(const std::filesystem::path& path) {
    HANDLE file = openTarget(path);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    BOOL read = GetFileInformationByHandle(file, &information);
    // Closed before the result is looked at, so both outcomes release it.
    CloseHandle(file);
    if (!read) {
        return std::nullopt;
    }
    return information;
}

DWORD targetType(const std::filesystem::path& path) {
    HANDLE file = openTarget(path);
    if (file == INVALID_HANDLE_VALUE) {
        return FILE_TYPE_UNKNOWN;
    }
    DWORD type = GetFileType(file);
    CloseHandle(file);
    return type;
}

}  // namespace velmora::platform
