/*
 * Runs a command to its end with posix_spawn and wait4, and returns its exit status and resource
 * usage. Counting system calls goes the same way with strace put in front of the command, and then
 * reads the total from the summary strace leaves in the scratch file.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern char** environ;

namespace velmora::bench {

std::optional<ChildRun> runChild(const std::vector<std::string>& argv,
                                 const std::filesystem::path& output) {
    // posix_spawnp takes writable strings, so the arguments are copied. The list must not be
    // empty, as its first element names the program.
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& arg : args) {
        pointers.push_back(arg.data());
    }
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    const int started =
        posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return std::nullopt;
    }
    ChildRun run;
    int status = 0;
    wait4(pid, &status, 0, &run.usage);
    // A child killed by a signal has no exit status and keeps the -1.
    if (WIFEXITED(status)) {
        run.exitStatus = WEXITSTATUS(status);
    }
    return run;
}

std::optional<long> countSystemCalls(const std::vector<std::string>& argv,
                                     const std::filesystem::path& scratch) {
    std::vector<std::string> traced{"strace", "-c", "-f", "-o", scratch.string()};
    traced.insert(traced.end(), argv.begin(), argv.end());
    const std::optional<ChildRun> run = runChild(traced, "/dev/null");
    // strace passes on the status of the command it traced, so a failing command gives no count
    // either.
    if (!run || run->exitStatus != 0) {
        return std::nullopt;
    }
    // The summary ends with "100.00  seconds  usecs/call  calls  [errors]  total".
    std::ifstream summary(scratch);
    for (std::string line; std::getline(summary, line);) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) {
            words.push_back(word);
        }
        // The calls column is fourth with or without an error count: "100.00 0.001 2 350 12 total"
        // gives 350.
        if (words.size() >= 5 && words.back() == "total") {
            return std::stol(words[3]);
        }
    }
    return std::nullopt;
}

}  // namespace velmora::bench
