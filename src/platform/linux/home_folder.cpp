/*
 * Takes HOME when it is set and not empty, else the real user's entry in the password database;
 * neither gives an empty path.
 */
#include "platform/linux/home_folder.hpp"

#include <pwd.h>
#include <unistd.h>
#include <vector>

#include "platform/environment_variables.hpp"

namespace velmora::platform {

std::filesystem::path homeFolder() {
    std::optional<std::string> home = environmentVariable("HOME");
    if (home && !home->empty()) {
        return *home;
    }
    // The entry's strings live in this buffer, so it must outlast the use of pw_dir.
    std::vector<char> buffer(16 * 1024);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return {};
}

}  // namespace velmora::platform
