/*
 * Answers existence questions from the attributes targetInformation returns; when it returns
 * nothing, all three answers are false.
 */
#include "platform/file_existence.hpp"

#include "platform/windows/target_information.hpp"

namespace velmora::platform {

bool fileExists(const std::filesystem::path& path) {
    std::optional<BY_HANDLE_FILE_INFORMATION> target = targetInformation(path);
    return target && (target->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool dirExists(const std::filesystem::path& path) {
    std::optional<BY_HANDLE_FILE_INFORMATION> target = targetInformation(path);
    return target && (target->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool regularFileExists(const std::filesystem::path& path) {
    // Not being a folder is not enough: the type check also rules out pipes and character devices.
    return fileExists(path) && targetType(path) == FILE_TYPE_DISK;
}

}  // namespace velmora::platform
