#include "platform/directory_link.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/system_error.hpp"

namespace velmora::platform {
namespace {

Result<std::filesystem::path> absoluteTargetOf(const std::filesystem::path& target) {
    std::error_code error;
    std::filesystem::path absoluteTarget = std::filesystem::absolute(target, error);
    if (error) {
        return systemFailure(error);
    }
    return absoluteTarget;
}

// A name beside `link` that no other launch, thread or earlier call uses.
std::filesystem::path temporaryName(const std::filesystem::path& link) {
    static std::atomic<unsigned> counter{0};
    // Built by appending: GCC 12 at -O3 reports a false -Wrestrict for "." + a temporary.
    std::string name(1, '.');
    name += link.filename().string();
    name += ".velmora-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    return link.parent_path() / name;
}

}  // namespace

Status makeDirectoryLink(const std::filesystem::path& link, const std::filesystem::path& target) {
    Result<std::filesystem::path> absoluteTarget = absoluteTargetOf(target);
    if (!absoluteTarget) {
        return absoluteTarget.failure();
    }
    if (symlink(absoluteTarget->c_str(), link.c_str()) != 0) {
        return systemFailure(errno);
    }
    return {};
}

LinkSlot inspectLinkSlot(const std::filesystem::path& link, const std::filesystem::path& target) {
    struct stat entry {};
    if (lstat(link.c_str(), &entry) != 0) {
        return errno == ENOENT ? LinkSlot::nothing : LinkSlot::other;
    }
    if (S_ISDIR(entry.st_mode)) {
        return LinkSlot::folder;
    }
    if (!S_ISLNK(entry.st_mode)) {
        return LinkSlot::other;
    }
    // Where the link leads, following every link on the way; a loop or a missing end fails.
    struct stat reached {};
    struct stat wanted {};
    if (stat(link.c_str(), &reached) == 0 && stat(target.c_str(), &wanted) == 0 &&
        S_ISDIR(reached.st_mode) && reached.st_dev == wanted.st_dev &&
        reached.st_ino == wanted.st_ino) {
        return LinkSlot::linkToTarget;
    }
    return LinkSlot::linkElsewhere;
}

Status replaceDirectoryLink(const std::filesystem::path& link,
                            const std::filesystem::path& target) {
    struct stat entry {};
    if (lstat(link.c_str(), &entry) != 0) {
        return systemFailure(errno);
    }
    if (!S_ISLNK(entry.st_mode)) {
        return systemFailure(EEXIST);
    }
    Result<std::filesystem::path> absoluteTarget = absoluteTargetOf(target);
    if (!absoluteTarget) {
        return absoluteTarget.failure();
    }
    const std::filesystem::path temporary = temporaryName(link);
    if (symlink(absoluteTarget->c_str(), temporary.c_str()) != 0) {
        return systemFailure(errno);
    }
    // rename() replaces the link itself, never what it leads to; it refuses to put a link in
    // the place of a folder that appeared there meanwhile.
    if (std::rename(temporary.c_str(), link.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        return systemFailure(error);
    }
    return {};
}

Status removeDirectoryLink(const std::filesystem::path& link) {
    struct stat entry {};
    if (lstat(link.c_str(), &entry) != 0) {
        return systemFailure(errno);
    }
    if (!S_ISLNK(entry.st_mode)) {
        return systemFailure(EEXIST);
    }
    if (unlink(link.c_str()) != 0) {
        return systemFailure(errno);
    }
    return {};
}

}  // namespace velmora::platform
