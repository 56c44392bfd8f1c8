/*
 * Serves one client at a time over a Unix socket, pairing every wait with a pipe that stop()
 * writes to. The constructor binds the path, taking over a socket file left behind by a listener
 * that is gone, and the destructor removes it. Accepting, reading and writing all pass through
 * waitFor(), which polls the socket together with the wake pipe, so one byte from another thread
 * ends them. Socket transfers themselves do not block, which leaves that poll as the place where
 * the thread sleeps.
 */
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <system_error>
#include <unistd.h>

#include "discord_listener.hpp"

namespace velmora::testsupport {
namespace {

// Closed with its owner, also when a constructor throws halfway.
class Descriptor {
  public:
    explicit Descriptor(int value = -1) : value_(value) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return value_; }
    // Closes the descriptor held so far before taking over the new one; without an argument it
    // just closes. Negative values mean none, so the -1 of a failed call can be stored as it is.
    void reset(int value = -1) {
        if (value_ >= 0) {
            ::close(value_);
        }
        value_ = value;
    }

  private:
    int value_;
};

std::runtime_error systemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::generic_category().message(errno));
}

class UnixSocketListener final : public DiscordListener {
  public:
    explicit UnixSocketListener(const std::string& path) : path_(path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Equality is refused too, as the terminating zero needs a place: with the 108 bytes of
        // Linux, the longest path is 107. The zero itself comes from the cleared structure.
        if (path.size() >= sizeof address.sun_path) {
            throw std::runtime_error("socket path too long: " + path);
        }
        path.copy(address.sun_path, path.size());
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::array<int, 2> wake{};
        // Non-blocking, so that a stop() repeated until the pipe is full fails instead of hanging
        // its caller.
        if (::pipe2(wake.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
            throw systemError("pipe");
        }
        // Handed over at once: if a later step throws, this class's destructor does not run, but
        // those of its finished members do and close them.
        wakeRead_.reset(wake[0]);
        wakeWrite_.reset(wake[1]);
        listening_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (listening_.get() < 0) {
            throw systemError("socket");
        }
        const auto* name = reinterpret_cast<const sockaddr*>(&address);
        // replaceStale() looks at the errno that bind left, so no other call may come between the
        // two.
        if (::bind(listening_.get(), name, sizeof address) != 0 && !replaceStale(name)) {
            throw systemError("bind " + path);
        }
        // Up to about eight further clients can connect and queue here while one is being served.
        // On failure the socket file is removed by hand, because the destructor is not run for a
        // constructor that throws.
        if (::listen(listening_.get(), 8) != 0) {
            ::unlink(path_.c_str());
            throw systemError("listen");
        }
    }

    ~UnixSocketListener() override { ::unlink(path_.c_str()); }

    UnixSocketListener(const UnixSocketListener&) = delete;
    UnixSocketListener& operator=(const UnixSocketListener&) = delete;

    bool accept() override {
        while (waitFor(listening_.get(), POLLIN)) {
            client_.reset(::accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC));
            // A client may be gone again between the poll and the accept; the loop then waits for
            // the next one.
            if (client_.get() >= 0) {
                return true;
            }
        }
        return false;
    }

    std::string read() override {
        std::array<char, 64 * 1024> buffer;
        while (waitFor(client_.get(), POLLIN)) {
            ssize_t count = ::recv(client_.get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (count > 0) {
                return std::string(buffer.data(), static_cast<std::size_t>(count));
            }
            // Zero means the client closed its end. EINTR and EAGAIN mean there was nothing to
            // take this time, so the wait is repeated; other errors end the connection like a
            // close.
            if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
                break;
            }
        }
        return {};
    }

    bool write(std::string_view bytes) override {
        while (!bytes.empty()) {
            ssize_t count =
                ::send(client_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (count > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(count));
            } else if ((errno != EINTR && errno != EAGAIN) || !waitFor(client_.get(), POLLOUT)) {
                return false;
            }
        }
        return true;
    }

    void hangUp() override { client_.reset(); }

    void stop() override {
        char wake = 1;
        [[maybe_unused]] ssize_t ignored = ::write(wakeWrite_.get(), &wake, 1);
    }

  private:
    // A socket file whose Discord has gone is taken over; one with a live listener is not.
    bool replaceStale(const sockaddr* name) {
        // Just an occupied path can be stale; after other errors errno is left alone for the
        // caller's message.
        if (errno != EADDRINUSE) {
            return false;
        }
        int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // A file left by a process that has ended refuses the connection, while a listening one
        // accepts it into its queue, even when busy with another client.
        bool live = probe >= 0 && ::connect(probe, name, sizeof(sockaddr_un)) == 0;
        if (probe >= 0) {
            ::close(probe);
        }
        if (live) {
            // Set anew, as the probing calls may have changed it and the constructor puts it in
            // its message.
            errno = EADDRINUSE;
            return false;
        }
        ::unlink(path_.c_str());
        return ::bind(listening_.get(), name, sizeof(sockaddr_un)) == 0;
    }

    // Waits until `descriptor` is ready; false once stopped. The wake pipe is never drained, so
    // a stop is seen by every later wait too.
    bool waitFor(int descriptor, short events) const {
        std::array<pollfd, 2> watched{pollfd{descriptor, events, 0},
                                      pollfd{wakeRead_.get(), POLLIN, 0}};
        for (;;) {
            int ready = ::poll(watched.data(), watched.size(), -1);
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            // A stop wins over a ready descriptor, so bytes that have arrived by then are not
            // read. Hang-ups and errors on the descriptor also count as ready, and the following
            // recv or send then reports them.
            return ready > 0 && watched[1].revents == 0;
        }
    }

    std::string path_;
    Descriptor wakeRead_;
    Descriptor wakeWrite_;
    Descriptor listening_;
    Descriptor client_;
};

}  // namespace

std::unique_ptr<DiscordListener> DiscordListener::open(const std::string& endpoint) {
    return std::make_unique<UnixSocketListener>(endpoint);
}

}  // namespace velmora::testsupport
