/*
 * Finds the running program's own file by reading the link /proc/self/exe, and hands on the
 * system's error when that fails.
 */
#include "platform/executable_path.hpp"

#include <system_error>

#include "platform/system_error.hpp"

namespace velmora::platform {

Result<std::filesystem::path> executablePath() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return systemFailure(error);
    }
    return path;
}

}  // namespace velmora::platform
