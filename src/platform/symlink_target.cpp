#include "platform/symlink_target.hpp"

#include <system_error>

#include "platform/system_error.hpp"

namespace velmora::platform {

Result<std::filesystem::path> symlinkTarget(const std::filesystem::path& path) {
    // As many hops as the Linux kernel follows before it gives up with ELOOP.
    constexpr int mostLinks = 40;
    std::filesystem::path at = path;
    for (int hops = 0; hops <= mostLinks; ++hops) {
        std::error_code error;
        if (!std::filesystem::is_symlink(at, error)) {
            return at;
        }
        std::filesystem::path next = std::filesystem::read_symlink(at, error);
        if (error) {
            return systemFailure(error);
        }
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return systemFailure(std::make_error_code(std::errc::too_many_symbolic_link_levels));
}

}  // namespace velmora::platform
