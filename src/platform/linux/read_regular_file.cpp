#include "platform/read_regular_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/system_error.hpp"

namespace velmora::platform {
namespace {

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

}  // namespace

Result<std::string> readRegularFile(const std::filesystem::path& path, std::size_t limit) {
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
    Descriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        return systemFailure(errno);
    }
    struct stat info {};
    if (fstat(file.fd, &info) != 0) {
        return systemFailure(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return Failure{"не обычный файл", ErrorKind::invalidInput};
    }
    if (static_cast<std::uintmax_t>(info.st_size) > limit) {
        return Failure{"больше " + std::to_string(limit) + " байт", ErrorKind::invalidInput};
    }
    // The file may grow while it is read: one byte beyond the limit shows that.
    std::string text(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t filled = 0;
    while (filled < text.size()) {
        const ssize_t got = read(file.fd, text.data() + filled, text.size() - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return systemFailure(errno);
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    if (filled > limit) {
        return Failure{"больше " + std::to_string(limit) + " байт", ErrorKind::invalidInput};
    }
    text.resize(filled);
    return text;
}

}  // namespace velmora::platform
