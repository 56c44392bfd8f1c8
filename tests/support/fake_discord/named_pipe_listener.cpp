/*
 * Serves one client at a time over a Windows named pipe, with every transfer overlapped.
 * Connecting, reading and writing each start an operation with an event of its own, then meet in
 * finish(), which waits for that event or for the shared stop event, whichever comes first. Once
 * the stop event is set it stays set, so later waits end as well. After a client is done, hangUp()
 * must come before the next accept(), since the same pipe instance is used again.
 */
#include <windows.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "discord_listener.hpp"
#include "platform/windows/wide_text.hpp"

namespace velmora::testsupport {
namespace {

// Owns one handle and closes it once, which is why it cannot be copied. Both null and
// INVALID_HANDLE_VALUE count as no handle, as CreateEventW reports failure with the first and
// CreateNamedPipeW with the second.
class Handle {
  public:
    explicit Handle(HANDLE value = nullptr) : value_(value) {}
    ~Handle() {
        if (value_ != nullptr && value_ != INVALID_HANDLE_VALUE) {
            CloseHandle(value_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return value_; }
    bool valid() const { return value_ != nullptr && value_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE value_;
};

std::runtime_error windowsError(const std::string& what) {
    return std::runtime_error(what + " failed with Windows error " +
                              std::to_string(GetLastError()));
}

// One pipe instance, so a second client finds the pipe busy, as with a real client that is
// serving someone else. Overlapped, so that stop() can end every wait.
class NamedPipeListener final : public DiscordListener {
  public:
    // The TRUE given to CreateEventW makes the stop event manual-reset: a wait that sees it does
    // not clear it for the next one.
    explicit NamedPipeListener(const std::string& name)
        : stopped_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          pipe_(CreateNamedPipeW(platform::toWide(name).c_str(),
                                 PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                 PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                 PIPE_UNLIMITED_INSTANCES, 64 * 1024, 64 * 1024, 0, nullptr)) {
        if (!stopped_.valid() || !pipe_.valid()) {
            throw windowsError("CreateNamedPipe " + name);
        }
    }

    bool accept() override {
        Handle completed(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        OVERLAPPED overlapped{};
        overlapped.hEvent = completed.get();
        // A client that came before this call is already connected, with no transfer to wait
        // for.
        if (ConnectNamedPipe(pipe_.get(), &overlapped) || GetLastError() == ERROR_PIPE_CONNECTED) {
            return true;
        }
        return GetLastError() == ERROR_IO_PENDING && finish(overlapped).has_value();
    }

    std::string read() override {
        std::array<char, 64 * 1024> buffer;
        std::optional<DWORD> count = await([&](OVERLAPPED* overlapped) {
            return ReadFile(pipe_.get(), buffer.data(), static_cast<DWORD>(buffer.size()), nullptr,
                            overlapped) != FALSE;
        });
        // A failed read, a client that has closed its end and a stop all come out as the empty
        // string, the sign by which the caller ends the connection.
        return count ? std::string(buffer.data(), *count) : std::string();
    }

    bool write(std::string_view bytes) override {
        while (!bytes.empty()) {
            std::optional<DWORD> count = await([&](OVERLAPPED* overlapped) {
                return WriteFile(pipe_.get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                 nullptr, overlapped) != FALSE;
            });
            if (!count) {
                return false;
            }
            // Goes on behind what was taken: if 65536 of 100000 bytes went out, the next round
            // offers the remaining 34464.
            bytes.remove_prefix(*count);
        }
        return true;
    }

    // Disconnecting frees the instance for another ConnectNamedPipe; it also discards whatever the
    // client has not read yet.
    void hangUp() override { DisconnectNamedPipe(pipe_.get()); }

    void stop() override { SetEvent(stopped_.get()); }

  private:
    // Starts one overlapped read or write and waits for it; nothing when it failed or the
    // listener was stopped.
    template <class Start>
    std::optional<DWORD> await(const Start& start) {
        Handle completed(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        OVERLAPPED overlapped{};
        overlapped.hEvent = completed.get();
        // A transfer that completes at once also signals its event, so it takes the same way
        // through finish() as a pending one. Any error other than ERROR_IO_PENDING means that
        // nothing was started and there is nothing to wait for.
        if (!start(&overlapped) && GetLastError() != ERROR_IO_PENDING) {
            return std::nullopt;
        }
        return finish(overlapped);
    }

    std::optional<DWORD> finish(OVERLAPPED& overlapped) {
        // When both are signalled, the lower index is reported, so a transfer that has finished is
        // still delivered although a stop came in meanwhile.
        const HANDLE waits[] = {overlapped.hEvent, stopped_.get()};
        DWORD count = 0;
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
            CancelIoEx(pipe_.get(), &overlapped);
            // Cancelling is just a request. The OVERLAPPED and the read buffer live on the
            // callers' stacks, so this waits (TRUE) until the system has let go of them; returning
            // earlier could let it write into a dead stack frame.
            GetOverlappedResult(pipe_.get(), &overlapped, &count, TRUE);
            return std::nullopt;
        }
        // The event tells that the operation ended, not that it succeeded; a client that left
        // during a read shows up here as a failure.
        if (!GetOverlappedResult(pipe_.get(), &overlapped, &count, FALSE)) {
            return std::nullopt;
        }
        return count;
    }

    Handle stopped_;
    Handle pipe_;
};

}  // namespace

std::unique_ptr<DiscordListener> DiscordListener::open(const std::string& endpoint) {
    return std::make_unique<NamedPipeListener>(endpoint);
}

}  // namespace velmora::testsupport
