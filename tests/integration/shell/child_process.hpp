/*
 * Starts a program with posix_spawn, sends its output to a file and makes sure it is reaped. The
 * methods share one process id, which is positive only while the child has not been reaped;
 * whichever method sees the end first clears it, and the others then do nothing.
 */
#pragma once

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velmora::testsupport {

extern "C" char** environ;

// A program the window tests start and always stop again, with its output kept in a file.
class ChildProcess {
  public:
    // `arguments` must begin with the program's path, as posix_spawn does not search PATH. An
    // existing output file is emptied.
    ChildProcess(const std::vector<std::string>& arguments, const std::string& outputFile) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // File actions run in the order added, so stdout already points at the file when stderr is
        // joined to it.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Seeing the end here reaps the child and drops its status, so a later exitStatus returns
    // nothing.
    bool running() {
        if (pid_ <= 0) {
            return false;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }

    // The exit status once the program has ended of itself within `limit`; nothing otherwise
    // (or when it was ended by a signal).
    std::optional<int> exitStatus(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? std::optional(WEXITSTATUS(status)) : std::nullopt;
            }
            // Checked after waitpid, so even a zero limit looks once. On a timeout the id is kept
            // and the caller may ask again.
            if (std::chrono::steady_clock::now() >= deadline) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }

    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            // Once reaped, the number may be given to another process, so it must not be signalled
            // again.
            pid_ = -1;
        }
    }

  private:
    pid_t pid_ = -1;
};

}  // namespace velmora::testsupport
