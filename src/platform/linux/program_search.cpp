/*
 * Walks the PATH elements in order and returns the first match that is a regular file this process
 * may execute.
 */
#include "platform/linux/program_search.hpp"

#include <cerrno>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "core/utf8.hpp"
#include "platform/environment_variables.hpp"
#include "platform/system_error.hpp"

namespace velmora::platform {

Result<std::filesystem::path> findProgramOnPath(std::string_view name) {
    const std::string path = environmentVariable("PATH").value_or("");
    std::size_t start = 0;
    // Each step starts one past the last colon, and passing the size ends the loop: for "/a:/b",
    // size 5, start goes 0, 3, 6.
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::filesystem::path folder =
            pathFromUtf8(std::string_view(path).substr(start, end - start));
        start = end + 1;
        if (!folder.is_absolute()) {
            continue;
        }
        const std::filesystem::path program = folder / pathFromUtf8(name);
        struct stat status {};
        // A folder can pass the X_OK test too, hence the check for a regular file.
        if (stat(program.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            access(program.c_str(), X_OK) == 0) {
            return program;
        }
    }
    return systemFailure(ENOENT);
}

}  // namespace velmora::platform
