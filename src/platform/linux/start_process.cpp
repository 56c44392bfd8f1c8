#include "platform/start_process.hpp"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>

extern char** environ;

namespace velmora::platform {
namespace {

class SpawnSettings {
  public:
    explicit SpawnSettings(const std::filesystem::path& workingFolder) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_addchdir_np(&actions_, workingFolder.c_str());
        posix_spawnattr_init(&attributes_);
        // The program gets a session of its own, away from the terminal and the signals of
        // the process that started it, and the default signal state, whatever this process
        // blocks or ignores.
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setsigdefault(&attributes_, &all);
        posix_spawnattr_setflags(
            &attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSettings() {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

  private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

}  // namespace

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

    SpawnSettings settings(workingFolder);
    pid_t child = 0;
    // posix_spawnp searches PATH only for a name without a slash, as a shell would.
    int error = posix_spawnp(&child, path.c_str(), settings.actions(), settings.attributes(),
                             argv.data(), environ);
    if (error != 0) {
        return Failure{std::generic_category().message(error),
                       error == ENOENT ? ErrorKind::notFound : ErrorKind::other};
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
