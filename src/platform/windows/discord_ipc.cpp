#include "platform/discord_ipc.hpp"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <system_error>

#include "platform/system_error.hpp"
#include "platform/windows/last_error.hpp"
#include "platform/windows/wide_text.hpp"

namespace velmora::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view pipeName = R"(\\.\pipe\discord-ipc-0)";

class Event {
  public:
    Event() : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Event() {
        if (handle_ != nullptr) {
            CloseHandle(handle_);
        }
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

  private:
    HANDLE handle_;
};

DWORD millisecondsUntil(Clock::time_point deadline) {
    auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<DWORD>(
        std::clamp<long long>(remaining, 0, std::numeric_limits<DWORD>::max() - 1));
}

// The pipe is opened for overlapped I/O, so that each read and write can wait with a limit and
// be cancelled from another thread: close() sets an event that every wait also watches, which
// stays set, so a transfer that starts after close() ends at once too.
class NamedPipeConnection final : public DiscordIpcConnection {
  public:
    explicit NamedPipeConnection(HANDLE pipe) : pipe_(pipe) {}
    ~NamedPipeConnection() override { CloseHandle(pipe_); }
    NamedPipeConnection(const NamedPipeConnection&) = delete;
    NamedPipeConnection& operator=(const NamedPipeConnection&) = delete;

    bool usable() const { return static_cast<bool>(closed_); }

    Status write(std::string_view bytes, std::chrono::milliseconds limit) override {
        const Clock::time_point deadline = Clock::now() + limit;
        std::size_t written = 0;
        while (written < bytes.size()) {
            DWORD chunk = static_cast<DWORD>(
                std::min<std::size_t>(bytes.size() - written, std::numeric_limits<DWORD>::max()));
            Result<DWORD> done = transfer(deadline, [&](OVERLAPPED* overlapped) {
                return WriteFile(pipe_, bytes.data() + written, chunk, nullptr, overlapped);
            });
            if (!done) {
                return done.failure();
            }
            written += *done;
        }
        return {};
    }

    Result<std::size_t> read(std::span<char> buffer, std::chrono::milliseconds limit) override {
        DWORD size = static_cast<DWORD>(
            std::min<std::size_t>(buffer.size(), std::numeric_limits<DWORD>::max()));
        Result<DWORD> done = transfer(Clock::now() + limit, [&](OVERLAPPED* overlapped) {
            return ReadFile(pipe_, buffer.data(), size, nullptr, overlapped);
        });
        if (!done) {
            // Discord closed its end: the same answer as end of input on a socket.
            if (done.failure().kind == ErrorKind::notFound) {
                return std::size_t{0};
            }
            return done.failure();
        }
        return std::size_t{*done};
    }

    // The handle itself is closed with the object: closing it under a transfer in progress
    // would let the system reuse its value.
    void close() override {
        SetEvent(closed_.get());
        CancelIoEx(pipe_, nullptr);
    }

  private:
    template <class Start>
    Result<DWORD> transfer(Clock::time_point deadline, const Start& start) {
        if (WaitForSingleObject(closed_.get(), 0) == WAIT_OBJECT_0) {
            return closedFailure();
        }
        Event completed;
        if (!completed) {
            return lastErrorFailure();
        }
        OVERLAPPED overlapped{};
        overlapped.hEvent = completed.get();
        if (!start(&overlapped) && GetLastError() != ERROR_IO_PENDING) {
            return failureOf(GetLastError());
        }
        const HANDLE waits[] = {completed.get(), closed_.get()};
        if (WaitForMultipleObjects(2, waits, FALSE, millisecondsUntil(deadline)) != WAIT_OBJECT_0) {
            CancelIoEx(pipe_, &overlapped);
        }
        // Waits for a cancelled transfer to land, as the OVERLAPPED must outlive it. A transfer
        // that completed before the cancel counts as done.
        DWORD done = 0;
        if (GetOverlappedResult(pipe_, &overlapped, &done, TRUE)) {
            return done;
        }
        DWORD error = GetLastError();
        if (error != ERROR_OPERATION_ABORTED) {
            return failureOf(error);
        }
        if (WaitForSingleObject(closed_.get(), 0) == WAIT_OBJECT_0) {
            return closedFailure();
        }
        return Failure{"Discord не ответил вовремя", ErrorKind::timeout};
    }

    static Failure closedFailure() { return Failure{"канал Discord закрыт", ErrorKind::io}; }

    // Discord closing its end shows as notFound, which read() turns into end of input.
    static Failure failureOf(DWORD error) {
        bool gone = error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ||
                    error == ERROR_NO_DATA;
        Failure failure = systemFailure(static_cast<int>(error));
        if (gone) {
            failure.kind = ErrorKind::notFound;
        }
        return failure;
    }

    const HANDLE pipe_;
    Event closed_;
};

}  // namespace

std::vector<std::string> discordIpcEndpoints() {
    return {std::string(pipeName)};
}

Result<std::unique_ptr<DiscordIpcConnection>> connectDiscordIpc() {
    // Identification level only: whoever serves this pipe name may learn who connected, but may
    // not act as this user.
    HANDLE pipe = CreateFileW(
        toWide(pipeName).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
        FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        Failure failure = systemFailure(static_cast<int>(error));
        // No channel to be had now: one that is busy is tried again like one that is missing.
        if (error == ERROR_PIPE_BUSY) {
            failure.kind = ErrorKind::notFound;
        }
        return failure;
    }
    auto connection = std::make_unique<NamedPipeConnection>(pipe);
    if (!connection->usable()) {
        return lastErrorFailure();
    }
    return std::unique_ptr<DiscordIpcConnection>(std::move(connection));
}

}  // namespace velmora::platform
