#include "platform/helper_output.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace velmora::platform {

struct HelperOutput::State {
    int fd = -1;
    ~State() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

HelperOutput HelperOutput::claim() {
    // A helper left behind would keep Steam's API open, and Steam would count the game as
    // running: it goes with the thread that started it, which waits for it to end.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A write to the launcher's closed pipe fails instead of ending the helper unseen.
    signal(SIGPIPE, SIG_IGN);
    std::unique_ptr<State, StateDeleter> state(new State);
    std::fflush(stdout);
    state->fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    return HelperOutput(std::move(state));
}

void HelperOutput::StateDeleter::operator()(State* state) const {
    delete state;
}

bool HelperOutput::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(state_->fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

std::optional<std::string> readStandardInput(std::size_t limit) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            return text;
        }
        if (text.size() + static_cast<std::size_t>(count) > limit) {
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
}

}  // namespace velmora::platform
