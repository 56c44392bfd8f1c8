/*
 * Tells whether a path names something other than a folder, a folder, or a regular file, through a
 * stat call that follows symbolic links. A path that is empty or cannot be examined counts as
 * absent.
 */
#include "platform/file_existence.hpp"

#include <sys/stat.h>

namespace velmora::platform {
namespace {

bool statOf(const std::filesystem::path& path, struct stat& status) {
    return !path.empty() && stat(path.c_str(), &status) == 0;
}

}  // namespace

bool fileExists(const std::filesystem::path& path) {
    struct stat status {};
    return statOf(path, status) && !S_ISDIR(status.st_mode);
}

bool dirExists(const std::filesystem::path& path) {
    struct stat status {};
    return statOf(path, status) && S_ISDIR(status.st_mode);
}

bool regularFileExists(const std::filesystem::path& path) {
    struct stat status {};
    return statOf(path, status) && S_ISREG(status.st_mode);
}

}  // namespace velmora::platform
