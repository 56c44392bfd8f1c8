#include "platform/child_process.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

#include "platform/linux/spawn_settings.hpp"
#include "platform/system_error.hpp"

extern char** environ;

namespace velmora::platform {
namespace {

void closeDescriptor(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// Both ends close on exec, so no other program this process starts meanwhile (the game, Steam)
// holds the helper's pipes open; the child gets its ends by dup2, which clears that flag.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) == 0) {
            read = ends[0];
            write = ends[1];
        }
    }
    ~Pipe() {
        closeDescriptor(read);
        closeDescriptor(write);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool ok() const { return read >= 0; }
};

// Writing to a pipe whose reader has gone raises SIGPIPE, which would end this whole process:
// it is held back for this thread while it writes, and one it caused is taken away unseen.
class QuietBrokenPipe {
  public:
    QuietBrokenPipe() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~QuietBrokenPipe() {
        if (broke_ && !wasPending_) {
            const timespec now{};
            while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    QuietBrokenPipe(const QuietBrokenPipe&) = delete;
    QuietBrokenPipe& operator=(const QuietBrokenPipe&) = delete;

    void broke() { broke_ = true; }

  private:
    sigset_t pipe_;
    sigset_t previous_;
    bool wasPending_ = false;
    bool broke_ = false;
};

ChildExit exitOf(const siginfo_t& info) {
    ChildExit exit;
    if (info.si_code == CLD_EXITED) {
        exit.code = static_cast<std::uint32_t>(info.si_status);
    } else {
        exit.signal = info.si_status;
    }
    return exit;
}

}  // namespace

struct ChildProcess::State {
    pid_t pid = 0;
    // Readable once the child has ended; -1 where the kernel has none.
    int ended = -1;
    int input = -1;
    int output = -1;
    std::mutex lock;
    std::optional<ChildExit> collected;

    ~State() {
        closeDescriptor(ended);
        closeDescriptor(input);
        closeDescriptor(output);
    }
};

std::string describeChildExit(const ChildExit& exit) {
    if (exit.signal == 0) {
        return "код выхода " + std::to_string(exit.code);
    }
    const char* name = sigabbrev_np(exit.signal);
    return "сигнал " + std::to_string(exit.signal) +
           (name != nullptr ? " (SIG" + std::string(name) + ")" : std::string());
}

Result<ChildProcess> ChildProcess::start(const std::filesystem::path& program) {
    Pipe input;
    Pipe output;
    if (!input.ok() || !output.ok()) {
        return systemFailure(errno);
    }
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    // The child stays in this process's group, so Ctrl+C in a terminal ends both.
    SpawnSettings settings;
    posix_spawn_file_actions_adddup2(settings.actions(), input.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(settings.actions(), output.write, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(settings.actions(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (int error = posix_spawn(&pid, path.c_str(), settings.actions(), settings.attributes(), argv,
                                environ);
        error != 0) {
        return systemFailure(error);
    }
    StatePointer state(new State);
    state->pid = pid;
    // Through syscall: glibc 2.36 declares pidfd_open without C linkage for C++.
    state->ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    state->input = std::exchange(input.write, -1);
    state->output = std::exchange(output.read, -1);
    // Read only when poll says so, and drained without waiting once the child has ended.
    fcntl(state->output, F_SETFL, fcntl(state->output, F_GETFL) | O_NONBLOCK);
    return ChildProcess(std::move(state));
}

void ChildProcess::StateDeleter::operator()(State* state) const {
    delete state;
}

Status ChildProcess::sendInput(std::string_view bytes) {
    QuietBrokenPipe quiet;
    Status sent;
    while (!bytes.empty()) {
        const ssize_t count = write(state_->input, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            if (errno == EPIPE) {
                quiet.broke();
            }
            sent = systemFailure(errno);
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    closeDescriptor(state_->input);
    return sent;
}

bool ChildProcess::readOutput(std::string& into) {
    // The output ends when the child has ended, even while a process it left behind still
    // holds the pipe open: what the child wrote is read, then no more is waited for.
    bool ended = false;
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(state_->output, buffer, sizeof buffer);
        if (count > 0) {
            into.append(buffer, static_cast<std::size_t>(count));
            return true;
        }
        if (count == 0 || ended || (errno != EAGAIN && errno != EINTR)) {
            return false;
        }
        pollfd watched[2] = {{state_->output, POLLIN, 0}, {state_->ended, POLLIN, 0}};
        if (poll(watched, state_->ended >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) {
            return false;
        }
        ended = (watched[1].revents & POLLIN) != 0 && (watched[0].revents & POLLIN) == 0;
    }
}

void ChildProcess::terminate() {
    std::lock_guard guard(state_->lock);
    if (!state_->collected) {
        kill(state_->pid, SIGKILL);
    }
}

ChildExit ChildProcess::wait() {
    // Waits without collecting, so that the id stays the child's while terminate may use it;
    // the child is collected under the lock that terminate takes.
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(state_->pid), &info, WEXITED | WNOWAIT) != 0 &&
           errno == EINTR) {
    }
    std::lock_guard guard(state_->lock);
    if (!state_->collected) {
        siginfo_t reaped{};
        while (waitid(P_PID, static_cast<id_t>(state_->pid), &reaped, WEXITED) != 0 &&
               errno == EINTR) {
        }
        state_->collected = exitOf(reaped);
    }
    return *state_->collected;
}

}  // namespace velmora::platform
