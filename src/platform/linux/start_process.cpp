#include "platform/start_process.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>

#include "platform/linux/spawn_settings.hpp"
#include "platform/system_error.hpp"

extern char** environ;

namespace velmora::platform {

Status startDetached(const std::filesystem::path& program,
                     const std::filesystem::path& workingFolder,
                     const std::vector<std::string>& arguments) {
    std::string path = program.string();
    std::vector<std::string> texts{path};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    // The program gets a session of its own, away from the terminal and the signals of the
    // process that started it.
    SpawnSettings settings(POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_addchdir_np(settings.actions(), workingFolder.c_str());
    pid_t child = 0;
    // posix_spawnp searches PATH only for a name without a slash, as a shell would.
    int error = posix_spawnp(&child, path.c_str(), settings.actions(), settings.attributes(),
                             argv.data(), environ);
    if (error != 0) {
        return systemFailure(error);
    }
    // Nobody waits for the program, yet its exit must be collected, or it would stay in the
    // process table for as long as the launcher runs.
    try {
        std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    } catch (const std::system_error&) {
        // Without a thread to spare the program still runs; only its exit status lingers.
    }
    return {};
}

}  // namespace velmora::platform
