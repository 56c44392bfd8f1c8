#include "platform/discord_ipc.hpp"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/environment_variables.hpp"
#include "platform/system_error.hpp"

namespace velmora::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Sandboxed clients keep their socket in a folder of their own below the runtime folder; a
// plain install puts it in the runtime folder itself.
constexpr std::string_view clientFolders[] = {
    "",
    "app/com.discordapp.Discord",
    ".flatpak/com.discordapp.Discord/xdg-run",
    "snap.discord",
    "app/dev.vencord.Vesktop",
    ".flatpak/dev.vencord.Vesktop/xdg-run",
};

constexpr int endpointsPerFolder = 10;

std::filesystem::path runtimeFolder() {
    for (std::string_view name : {"XDG_RUNTIME_DIR", "TMPDIR", "TMP", "TEMP"}) {
        if (std::optional<std::string> value = environmentVariable(name);
            value && !value->empty()) {
            return *value;
        }
    }
    return "/tmp";
}

class UnixSocketConnection final : public DiscordIpcConnection {
  public:
    explicit UnixSocketConnection(int socket) : socket_(socket) {}
    ~UnixSocketConnection() override { ::close(socket_); }
    UnixSocketConnection(const UnixSocketConnection&) = delete;
    UnixSocketConnection& operator=(const UnixSocketConnection&) = delete;

    Status write(std::string_view bytes, std::chrono::milliseconds limit) override {
        const Clock::time_point deadline = Clock::now() + limit;
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            if (closed_) {
                return closedFailure();
            }
            // No SIGPIPE when Discord has gone: the send fails and the caller reconnects later.
            ssize_t count = ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (count >= 0) {
                sent += static_cast<std::size_t>(count);
                continue;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                return systemFailure(errno);
            }
            if (Status ready = waitFor(POLLOUT, deadline); !ready) {
                return ready;
            }
        }
        return {};
    }

    Result<std::size_t> read(std::span<char> buffer, std::chrono::milliseconds limit) override {
        const Clock::time_point deadline = Clock::now() + limit;
        for (;;) {
            if (closed_) {
                return closedFailure();
            }
            ssize_t count = ::recv(socket_, buffer.data(), buffer.size(), 0);
            if (count >= 0) {
                return static_cast<std::size_t>(count);
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                return systemFailure(errno);
            }
            if (Status ready = waitFor(POLLIN, deadline); !ready) {
                return ready.failure();
            }
        }
    }

    // shutdown, not close: another thread may be inside poll or recv on this descriptor, and a
    // closed descriptor's number could be reused under it. shutdown wakes that thread at once
    // and tells Discord that the connection has ended; the descriptor itself is closed with the
    // object.
    void close() override {
        if (!closed_.exchange(true)) {
            ::shutdown(socket_, SHUT_RDWR);
        }
    }

  private:
    static Failure closedFailure() { return Failure{"канал Discord закрыт", ErrorKind::io}; }

    Status waitFor(short events, Clock::time_point deadline) const {
        for (;;) {
            auto remaining =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (remaining <= 0) {
                return Failure{"Discord не ответил вовремя", ErrorKind::timeout};
            }
            pollfd watched{socket_, events, 0};
            int ready = ::poll(&watched, 1, static_cast<int>(remaining));
            if (ready > 0) {
                return {};
            }
            if (ready < 0 && errno != EINTR) {
                return systemFailure(errno);
            }
        }
    }

    const int socket_;
    std::atomic<bool> closed_{false};
};

// Missing, left behind by a Discord that has gone, or with a full queue of waiting clients:
// worth another try shortly.
bool worthRetrying(int error) {
    return error == ENOENT || error == ENOTDIR || error == ECONNREFUSED || error == EAGAIN ||
           error == EINPROGRESS;
}

// A shared folder such as /tmp lets any user put a socket under Discord's name; the presence
// goes only to a listener of this user's own.
bool ownedByThisUser(int socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::getuid();
}

}  // namespace

std::vector<std::string> discordIpcEndpoints() {
    const std::filesystem::path runtime = runtimeFolder();
    std::vector<std::string> endpoints;
    for (std::string_view folder : clientFolders) {
        for (int number = 0; number < endpointsPerFolder; ++number) {
            std::filesystem::path endpoint = folder.empty() ? runtime : runtime / folder;
            endpoint /= "discord-ipc-" + std::to_string(number);
            endpoints.push_back(endpoint.string());
        }
    }
    return endpoints;
}

Result<std::unique_ptr<DiscordIpcConnection>> connectDiscordIpc() {
    std::optional<Failure> hardFailure;
    for (const std::string& endpoint : discordIpcEndpoints()) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (endpoint.size() >= sizeof address.sun_path) {
            continue;  // no socket can be reached under so long a name
        }
        endpoint.copy(address.sun_path, endpoint.size());
        // Non-blocking from the start: a Discord that has stopped accepting must not hold the
        // connect, and reads and writes wait with their own limits.
        int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (socket < 0) {
            return systemFailure(errno);
        }
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            if (ownedByThisUser(socket)) {
                return std::unique_ptr<DiscordIpcConnection>(
                    std::make_unique<UnixSocketConnection>(socket));
            }
            ::close(socket);
            continue;
        }
        int error = errno;
        ::close(socket);
        if (!worthRetrying(error) && !hardFailure) {
            hardFailure = systemFailure(error);
        }
    }
    if (hardFailure) {
        return *hardFailure;
    }
    return Failure{"Discord не запущен", ErrorKind::notFound};
}

}  // namespace velmora::platform
