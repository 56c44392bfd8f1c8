#include "platform/processes.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "core/text.hpp"
#include "platform/system_error.hpp"

namespace velmora::platform {
namespace {

// The start of a /proc file; every field read here sits in its first few hundred bytes.
std::string head(const std::filesystem::path& file, std::size_t limit) {
    std::ifstream in(file, std::ios::binary);
    std::string text(limit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(limit));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

bool ended(const std::filesystem::path& process) {
    // "pid (name) S ...": the name may hold anything, so the state follows its last ')'.
    std::string stat = head(process / "stat", 512);
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) {
        return true;
    }
    char state = stat[close + 2];
    return state == 'Z' || state == 'X';
}

bool named(const std::filesystem::path& process, std::string_view imageName) {
    std::string comm = head(process / "comm", 256);
    if (!comm.empty() && comm.back() == '\n') {
        comm.pop_back();
    }
    if (equalsIgnoringAsciiCase(comm, imageName)) {
        return true;
    }
    std::string commandLine = head(process / "cmdline", 4096);
    std::string_view program(commandLine.data(), commandLine.find('\0') == std::string::npos
                                                     ? commandLine.size()
                                                     : commandLine.find('\0'));
    std::size_t separator = program.find_last_of("/\\");
    if (separator != std::string_view::npos) {
        program.remove_prefix(separator + 1);
    }
    return equalsIgnoringAsciiCase(program, imageName);
}

// Ids 0 and above the largest pid_t would address a process group or every process.
bool isProcessId(std::uint32_t id) {
    return id != 0 && id <= static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max());
}

// The process's real user id from /proc/<id>/status ("Uid:\treal\teffective\tsaved\tfs").
std::optional<uid_t> realUserId(std::uint32_t id) {
    std::ifstream status(std::filesystem::path("/proc") / std::to_string(id) / "status");
    std::string line;
    while (std::getline(status, line)) {
        if (!line.starts_with("Uid:")) {
            continue;
        }
        std::size_t start = line.find_first_not_of(" \t", 4);
        if (start == std::string::npos) {
            return std::nullopt;
        }
        uid_t uid = 0;
        auto [stop, error] = std::from_chars(line.data() + start, line.data() + line.size(), uid);
        if (error != std::errc{}) {
            return std::nullopt;
        }
        return uid;
    }
    return std::nullopt;
}

// Called through syscall(): glibc 2.36 declares its wrappers without C linkage for C++.
int pidfdOpen(pid_t pid) {
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0U));
}
int pidfdKill(int pidfd) {
    return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0U));
}

class PidFd {
  public:
    explicit PidFd(int fd) : fd_(fd) {}
    ~PidFd() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    PidFd(const PidFd&) = delete;
    PidFd& operator=(const PidFd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

std::vector<std::uint32_t> processIdsNamed(std::string_view imageName) {
    std::vector<std::uint32_t> ids;
    std::error_code error;
    std::filesystem::directory_iterator entries("/proc", error);
    for (auto end = std::filesystem::directory_iterator(); !error && entries != end;
         entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        std::uint32_t id = 0;
        auto [stop, failed] = std::from_chars(name.data(), name.data() + name.size(), id);
        if (failed != std::errc{} || stop != name.data() + name.size()) {
            continue;
        }
        // A process may end while it is read; its files then read empty and it does not match.
        if (named(entries->path(), imageName) && !ended(entries->path())) {
            ids.push_back(id);
        }
    }
    return ids;
}

bool processRunsAs(std::uint32_t id, std::string_view imageName) {
    const std::filesystem::path process = std::filesystem::path("/proc") / std::to_string(id);
    return isProcessId(id) && named(process, imageName) && !ended(process);
}

bool waitForProcessEnd(std::uint32_t id, std::chrono::milliseconds limit) {
    if (!isProcessId(id)) {
        return true;
    }
    const PidFd process(pidfdOpen(static_cast<pid_t>(id)));
    if (process.get() < 0) {
        if (errno == ESRCH) {
            return true;
        }
        std::this_thread::sleep_for(limit);
        return false;
    }
    // A pidfd becomes readable when its process ends, a zombie included.
    pollfd watched{process.get(), POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        const int ready = poll(
            &watched, 1,
            static_cast<int>(std::clamp<std::int64_t>(left, 0, std::numeric_limits<int>::max())));
        if (ready > 0) {
            return true;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

ProcessOwner processOwner(std::uint32_t id) {
    if (!isProcessId(id)) {
        return ProcessOwner::ended;
    }
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::path("/proc") / std::to_string(id), error)) {
        return ProcessOwner::ended;
    }
    std::optional<uid_t> owner = realUserId(id);
    if (!owner) {
        // Its files vanish with the process.
        return std::filesystem::exists(std::filesystem::path("/proc") / std::to_string(id), error)
                   ? ProcessOwner::otherUser
                   : ProcessOwner::ended;
    }
    return *owner == getuid() ? ProcessOwner::currentUser : ProcessOwner::otherUser;
}

Result<ProcessOwner> terminateOwnProcess(std::uint32_t id) {
    if (!isProcessId(id)) {
        return ProcessOwner::ended;
    }
    const auto pid = static_cast<pid_t>(id);
    // The pidfd holds on to this very process: once it has ended, a signal through it fails
    // with ESRCH even when a new process has taken its id.
    const PidFd process(pidfdOpen(pid));
    if (process.get() < 0 && errno == ESRCH) {
        return ProcessOwner::ended;
    }
    ProcessOwner owner = processOwner(id);
    if (owner != ProcessOwner::currentUser) {
        return owner;
    }
    // A process that still runs when the signal reaches it ran when its owner was read, so
    // what was read was its own; one that ended before counts as ended.
    const int sent = process.get() >= 0 ? pidfdKill(process.get()) : kill(pid, SIGKILL);
    if (sent != 0) {
        const int error = errno;
        if (error == ESRCH) {
            return ProcessOwner::ended;
        }
        return systemFailure(error);
    }
    return ProcessOwner::currentUser;
}

}  // namespace velmora::platform
