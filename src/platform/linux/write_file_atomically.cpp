#include "platform/write_file_atomically.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/system_error.hpp"

namespace velmora::platform {
namespace {

// Unique per process and per call, so concurrent writers (threads or several launchers) never
// share a temporary file.
std::filesystem::path temporaryBeside(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temporary = path;
    temporary += ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    return temporary;
}

Status writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return systemFailure(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    if (fsync(descriptor) != 0) {
        return systemFailure(errno);
    }
    return {};
}

// The rename that replaces the file ignores the file's own permissions, so they are checked
// here. The owner's write bit decides even for root, who may write anything: a file its owner
// made read-only is meant to stay as it is.
Status checkWritable(const std::filesystem::path& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return {};
    }
    if ((info.st_mode & S_IWUSR) == 0) {
        return systemFailure(EACCES);
    }
    if (access(path.c_str(), W_OK) != 0) {
        return systemFailure(errno);
    }
    return {};
}

}  // namespace

Status writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    if (Status writable = checkWritable(path); !writable) {
        return writable;
    }
    std::filesystem::path temporary = temporaryBeside(path);
    int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        return systemFailure(errno);
    }
    Status written = writeAll(descriptor, bytes);
    if (close(descriptor) != 0 && written.ok()) {
        written = systemFailure(errno);
    }
    if (written.ok() && std::rename(temporary.c_str(), path.c_str()) != 0) {
        written = systemFailure(errno);
    }
    if (!written.ok()) {
        unlink(temporary.c_str());
    }
    return written;
}

}  // namespace velmora::platform
