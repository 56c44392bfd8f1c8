#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace velmora::platform {

// How a child process ended.
struct ChildExit {
    // Linux: the signal that ended it, 0 when it exited by itself. Always 0 on Windows.
    int signal = 0;
    // Its exit code when it exited by itself. On Windows a crash shows here too, as the
    // exception's code (0xC0000005 for an access violation).
    std::uint32_t code = 0;
};

// "код выхода 3", "сигнал 11 (SIGSEGV)", "код выхода 0xC0000005": how the child ended, for a
// player's message.
std::string describeChildExit(const ChildExit& exit);

// A helper program this process started and talks to: its standard input and output are
// pipes that only this process holds, its standard error is discarded, and it runs in this
// process's folder and environment without a window of its own. It never outlives this process
// by much: on Windows it runs in a job that ends with this process; on Linux the helper asks for
// that itself (see helper_output.hpp). Destroying the object ends the child if it still runs.
//
// One thread may read and wait while another ends the child.
class ChildProcess {
  public:
    // Starts `program` without arguments. Fails with the system's text.
    static Result<ChildProcess> start(const std::filesystem::path& program);

    ChildProcess(ChildProcess&&) noexcept = default;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Writes all of `bytes` to the child's standard input and closes it. Blocks while the child
    // does not read; fails with the system's text once the child has ended.
    Status sendInput(std::string_view bytes);

    // Waits until the child writes and appends what it wrote to `into`; false at the end of its
    // output (it ended or closed it).
    bool readOutput(std::string& into);

    // Ends the child at once: SIGKILL on Linux, TerminateProcess with exit code 1 on Windows.
    // Does nothing once the child has been collected by `wait`, so it never hits another
    // process that got the same id.
    void terminate();

    // Waits for the child to end and collects it.
    ChildExit wait();

  private:
    struct State;
    // Each system frees its own state.
    struct StateDeleter {
        void operator()(State* state) const;
    };
    using StatePointer = std::unique_ptr<State, StateDeleter>;
    explicit ChildProcess(StatePointer state);
    StatePointer state_;
};

}  // namespace velmora::platform
