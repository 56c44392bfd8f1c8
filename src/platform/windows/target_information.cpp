#include "platform/windows/target_information.hpp"

namespace velmora::platform {

std::optional<BY_HANDLE_FILE_INFORMATION> targetInformation(const std::filesystem::path& path) {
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
    CloseHandle(file);
    if (!read) {
        return std::nullopt;
    }
    return information;
}

}  // namespace velmora::platform
