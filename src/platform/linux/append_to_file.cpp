#include "platform/append_to_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace velmora::platform {

Status appendToFile(const std::filesystem::path& path, std::string_view bytes) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        return Failure{std::generic_category().message(errno), ErrorKind::io};
    }
    // One write: an append of this size to a regular file is written whole or not at all.
    ssize_t written = 0;
    do {
        written = write(descriptor, bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    const int error = written < 0 ? errno : 0;
    close(descriptor);
    if (error != 0) {
        return Failure{std::generic_category().message(error), ErrorKind::io};
    }
    if (static_cast<std::size_t>(written) != bytes.size()) {
        return Failure{std::generic_category().message(ENOSPC), ErrorKind::io};
    }
    return {};
}

}  // namespace velmora::platform
