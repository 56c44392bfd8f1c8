#include "platform/start_process.hpp"

#include <spawn.h>
#include <string>
#include <system_error>

extern char** environ;

namespace velmora::platform {

Status startDetached(const std::filesystem::path& program,
                     const std::filesystem::path& workingFolder) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    pid_t child = 0;
    int error = posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return Failure{std::generic_category().message(error)};
    }
    return {};
}

}  // namespace velmora::platform
