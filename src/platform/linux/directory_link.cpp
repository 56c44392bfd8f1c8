#include "platform/directory_link.hpp"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace velmora::platform {

Status makeDirectoryLink(const std::filesystem::path& link, const std::filesystem::path& target) {
    std::error_code error;
    std::filesystem::path absoluteTarget = std::filesystem::absolute(target, error);
    if (error) {
        return Failure{error.message(), ErrorKind::io};
    }
    if (symlink(absoluteTarget.c_str(), link.c_str()) != 0) {
        int failed = errno;
        return Failure{std::generic_category().message(failed),
                       failed == EEXIST ? ErrorKind::refused : ErrorKind::io};
    }
    return {};
}

}  // namespace velmora::platform
