// The WinHTTP backend. WinHTTP runs in asynchronous mode: each step completes through the
// status callback, and the calling thread waits for it only until the overall deadline, then
// closes the request, which is the one way to cut off a request that is under way.
#include <windows.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cwchar>
#include <mutex>
#include <string>
#include <winhttp.h>

#include "community/http_backend.hpp"
#include "core/text.hpp"
#include "platform/error_text.hpp"
#include "platform/windows/wide_text.hpp"

namespace velmora::detail {
namespace {

// Both the failures WinHTTP reports and the codes this backend raises itself pass through here, so
// a new code needs a case or it ends up as other. The certificate cases include a revocation check
// that could not be made, which counts as tls just as a revoked certificate does.
ErrorKind kindOf(DWORD code) {
    switch (code) {
        case ERROR_WINHTTP_TIMEOUT:
            return ErrorKind::timeout;
        case ERROR_WINHTTP_CANNOT_CONNECT:
            return ErrorKind::refused;
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            return ErrorKind::notFound;
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_INVALID_CERT:
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_REVOKED:
        case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
        case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
        case ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED:
            return ErrorKind::tls;
        // WinHTTP may also pass on the socket's own code (Wine does, for a reset).
        case WSAETIMEDOUT:
            return ErrorKind::timeout;
        case WSAECONNREFUSED:
            return ErrorKind::refused;
        case ERROR_WINHTTP_CONNECTION_ERROR:
        case WSAECONNRESET:
        case WSAECONNABORTED:
            return ErrorKind::io;
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
        case ERROR_WINHTTP_INVALID_HEADER:
        case ERROR_WINHTTP_HEADER_COUNT_EXCEEDED:
        case ERROR_WINHTTP_HEADER_SIZE_OVERFLOW:
        case ERROR_WINHTTP_CHUNKED_ENCODING_HEADER_SIZE_OVERFLOW:
        case ERROR_WINHTTP_RESPONSE_DRAIN_OVERFLOW:
            return ErrorKind::protocol;
        // crackUrl hands in the second of these itself for an address that is not https, so such
        // an address comes out as invalidInput.
        case ERROR_WINHTTP_INVALID_URL:
        case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
            return ErrorKind::invalidInput;
        default:
            return ErrorKind::other;
    }
}

// The text and the kind come from the same code, so the two cannot disagree.
Failure errorFailure(DWORD code) {
    return Failure{
        platform::errorText(std::error_code(static_cast<int>(code), std::system_category())),
        kindOf(code)};
}

// Call this straight after the failing function: the last error belongs to the thread, and a
// further Windows call in between may overwrite it.
Failure lastFailure() {
    return errorFailure(GetLastError());
}

// One asynchronous step at a time: the caller arms it, WinHTTP's callback completes it.
class Step {
  public:
    // wait returns pending only when the deadline passed. The other two values stay until the next
    // arm, because complete and fail change nothing but a pending step.
    enum class Outcome { pending, done, failed };

    // Must run before the WinHTTP call that starts the operation. The callback may run on another
    // thread before that call returns, and arming afterwards would wipe out its result and leave
    // wait blocked until the deadline.
    void arm() {
        std::lock_guard lock(mu_);
        outcome_ = Outcome::pending;
    }

    void complete(DWORD bytes) {
        {
            std::lock_guard lock(mu_);
            // The first result wins: a second notification for the same step must not replace an
            // outcome, or a byte count, that the waiting thread may already be reading.
            if (outcome_ != Outcome::pending) {
                return;
            }
            outcome_ = Outcome::done;
            bytes_ = bytes;
        }
        changed_.notify_all();
    }

    void fail(DWORD error) {
        {
            std::lock_guard lock(mu_);
            if (outcome_ != Outcome::pending) {
                return;
            }
            outcome_ = Outcome::failed;
            error_ = error;
        }
        changed_.notify_all();
    }

    // Closing is kept apart from the outcome, since a handle can close after a step is done, after
    // it failed or while it is still pending. arm does not reset it.
    void closed() {
        {
            std::lock_guard lock(mu_);
            closed_ = true;
        }
        changed_.notify_all();
    }

    // pending when the deadline passed first.
    Outcome wait(Deadline deadline) {
        std::unique_lock lock(mu_);
        // The predicate is checked before sleeping and after each wake-up, so a step completed
        // before the wait began returns at once and a spurious wake-up does not end the wait.
        changed_.wait_until(lock, deadline, [this] { return outcome_ != Outcome::pending; });
        return outcome_;
    }

    // Has no deadline. It returns only after the closing notification, so the handle must have
    // been closed, with its callback and context set, or this blocks for ever.
    void waitClosed() {
        std::unique_lock lock(mu_);
        changed_.wait(lock, [this] { return closed_; });
    }

    // Read without the lock: await calls these only once wait has returned done or failed, and
    // neither value is written again before the next arm.
    DWORD bytes() const { return bytes_; }
    DWORD error() const { return error_; }

  private:
    std::mutex mu_;
    std::condition_variable changed_;
    Outcome outcome_ = Outcome::pending;
    DWORD bytes_ = 0;
    DWORD error_ = 0;
    bool closed_ = false;
};

// Runs on a thread of WinHTTP's choosing, so it only records the result in the step and leaves all
// further work to the waiting thread.
void CALLBACK onStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information,
                       DWORD length) {
    if (context == 0) {
        return;
    }
    Step& step = *reinterpret_cast<Step*>(context);
    switch (status) {
        // Sending and receiving headers need not be told apart, because only one step is armed at
        // a time. Neither carries a byte count.
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
            step.complete(0);
            break;
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
            // For a finished read, length is the number of bytes put in the buffer; 0 marks the
            // end of the body and is still a completed step.
            step.complete(length);
            break;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
            step.fail(static_cast<WINHTTP_ASYNC_RESULT*>(information)->dwError);
            break;
        case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
            step.closed();
            break;
        default:
            break;
    }
}

struct Handle {
    HINTERNET handle = nullptr;
    // Not explicit, so that sendOnce can fill a Connection straight from what WinHttpOpen returns.
    // A null handle is allowed and is not closed.
    Handle(HINTERNET opened) : handle(opened) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (handle != nullptr) {
            WinHttpCloseHandle(handle);
        }
    }
};

// The request handle, closed on every path; its callback may still run until WinHTTP says the
// handle is closing, so the step it reports to is waited for before it goes away.
class Request {
  public:
    Request(HINTERNET handle, Step& step) : handle_(handle), step_(step) {}
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;
    ~Request() {
        // The order matters: closing is what brings about the notification that waitClosed waits
        // for, and it also cancels an operation still under way.
        WinHttpCloseHandle(handle_);
        step_.waitClosed();
    }
    HINTERNET get() const { return handle_; }

  private:
    HINTERNET handle_;
    Step& step_;
};

struct Target {
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring path;
};

Result<Target> crackUrl(const std::string& address) {
    const std::wstring url = platform::toWide(address);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof(parts);
    // A length of -1 with a null pointer asks WinHTTP for a pointer into url instead of a copy.
    // The parts are therefore not null-terminated, need their lengths, and are valid only while
    // url lives, which is why Target holds its own strings.
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) {
        return lastFailure();
    }
    // Only https gets past this point, which is why openRequest can set the secure flag without a
    // condition.
    if (parts.nScheme != INTERNET_SCHEME_HTTPS) {
        return errorFailure(ERROR_WINHTTP_UNRECOGNIZED_SCHEME);
    }
    Target target{std::wstring(parts.lpszHostName, parts.dwHostNameLength), parts.nPort,
                  std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength)};
    // The query comes back apart from the path and has to be joined on again: "/a" and "?b=1"
    // become "/a?b=1".
    target.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (target.path.empty()) {
        target.path = L"/";
    }
    return target;
}

// The session and connection that a request handle lives in; closed after the request.
struct Connection {
    Handle session;
    Handle connection;
};

// On success the caller owns the raw handle and must put it in a Request. On failure nothing is
// left open.
Result<HINTERNET> openRequest(const Connection& connection, const HttpRequest& request,
                              const Target& target, Step& step) {
    HINTERNET opened = WinHttpOpenRequest(
        connection.connection.handle, platform::toWide(request.method).c_str(), target.path.c_str(),
        nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE);
    if (opened == nullptr) {
        return lastFailure();
    }
    // The completion flag brings the results of the steps and the handles flag brings the closing
    // notice. Without the latter, Request's destructor would never return.
    if (WinHttpSetStatusCallback(
            opened, onStatus, WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES,
            0) == WINHTTP_INVALID_STATUS_CALLBACK) {
        // The error is taken before the handle is closed, since closing may change the thread's
        // last error.
        Failure failure = lastFailure();
        WinHttpCloseHandle(opened);
        return failure;
    }
    // The context is set before anything is sent, so that the closing notice finds the step even
    // when WinHttpSendRequest fails at once. With a context of 0, onStatus would drop the notice
    // and waitClosed would hang.
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&step);
    WinHttpSetOption(opened, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof(context));
    // The facade follows redirects itself, checking each address.
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(opened, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof(never));
    return opened;
}

// Rounds toward zero, so 0.9 ms left counts as 0; negative once the deadline has passed.
long long millisecondsLeft(Deadline deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                 std::chrono::steady_clock::now())
        .count();
}

// Waits for the armed step until the deadline; its byte count when it completed.
Result<DWORD> await(Step& step, Deadline deadline) {
    switch (step.wait(deadline)) {
        case Step::Outcome::done:
            return step.bytes();
        case Step::Outcome::failed:
            return errorFailure(step.error());
        case Step::Outcome::pending:
            break;
    }
    // A step still pending here has not been stopped. The caller returns this failure, and the
    // Request going out of scope in sendOnce closes the handle and so cancels it.
    return errorFailure(ERROR_WINHTTP_TIMEOUT);
}

Status sendAndReceiveHeaders(const Request& handle, const HttpRequest& request, Step& step,
                             Deadline deadline) {
    // Each of the four WinHTTP phases may use all the time that is left, so together they could
    // exceed it; the waits in await hold the overall deadline. The cap of 0x7fffffff, 2147483647
    // ms, keeps the value within an int.
    const int limit = static_cast<int>(std::min<long long>(millisecondsLeft(deadline), 0x7fffffff));
    WinHttpSetTimeouts(handle.get(), limit, limit, limit, limit);
    std::wstring headers;
    if (!request.contentType.empty()) {
        headers = L"Content-Type: " + platform::toWide(request.contentType) + L"\r\n";
    }
    step.arm();
    // The body is passed by pointer, not copied first, so the request must outlive the send. Its
    // size is given twice, as the part sent now and as the total, because nothing is written
    // later.
    if (!WinHttpSendRequest(
            handle.get(), headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
            static_cast<DWORD>(headers.size()), const_cast<char*>(request.body.data()),
            static_cast<DWORD>(request.body.size()), static_cast<DWORD>(request.body.size()),
            reinterpret_cast<DWORD_PTR>(&step))) {
        return lastFailure();
    }
    if (Result<DWORD> sent = await(step, deadline); !sent) {
        return sent.failure();
    }
    step.arm();
    if (!WinHttpReceiveResponse(handle.get(), nullptr)) {
        return lastFailure();
    }
    if (Result<DWORD> received = await(step, deadline); !received) {
        return received.failure();
    }
    return {};
}

// Gives an empty text for a header that is missing. The first query only asks for the size, in
// bytes and with the terminator; the second returns the size without it. For "OK" that is 6 bytes,
// so 3 characters of room, then 4 bytes, so a final length of 2.
std::wstring queryText(HINTERNET request, DWORD what) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                        WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) {
        return {};
    }
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (!WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return {};
    }
    text.resize(size / sizeof(wchar_t));
    return text;
}

ReplyStatus readStatus(HINTERNET request) {
    ReplyStatus status;
    DWORD code = 0;
    DWORD size = sizeof(code);
    WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                        WINHTTP_HEADER_NAME_BY_INDEX, &code, &size, WINHTTP_NO_HEADER_INDEX);
    status.code = static_cast<int>(code);
    status.reason = platform::fromWide(queryText(request, WINHTTP_QUERY_STATUS_TEXT));
    status.location = platform::fromWide(queryText(request, WINHTTP_QUERY_LOCATION));
    const std::wstring length = queryText(request, WINHTTP_QUERY_CONTENT_LENGTH);
    // A missing header leaves contentLength unset, which differs from a length of 0: readBody can
    // detect a short body only when a length was given.
    if (!length.empty()) {
        status.contentLength = std::wcstoull(length.c_str(), nullptr, 10);
    }
    const std::string encoding =
        asciiLower(platform::fromWide(queryText(request, WINHTTP_QUERY_TRANSFER_ENCODING)));
    status.framed = status.contentLength || encoding.find("chunked") != std::string::npos;
    return status;
}

// Hands the body to the reader piece by piece until it ends, the reader has enough, or the
// deadline passes.
Status readBody(const Request& handle, const ReplyStatus& status, Step& step, Deadline deadline,
                ReplyReader& reader) {
    // A connection closed before the promised length is not an end of the body, though
    // WinHTTP may report it as one.
    ULONGLONG received = 0;
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        step.arm();
        // In asynchronous mode the byte count comes through the callback, so the pointer for it is
        // null.
        if (!WinHttpReadData(handle.get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                             nullptr)) {
            return lastFailure();
        }
        Result<DWORD> read = await(step, deadline);
        if (!read) {
            return read.failure();
        }
        if (*read == 0) {
            // With a promised length of 1000 and 600 bytes received, this ends as an io failure
            // rather than as a complete body.
            if (status.contentLength && received < *status.contentLength) {
                return errorFailure(ERROR_WINHTTP_CONNECTION_ERROR);
            }
            return {};
        }
        received += *read;
        // The view points into the buffer that the next read overwrites, so it holds this piece
        // only until take returns.
        Result<ReplyReader::Next> next = reader.take(std::string_view(buffer.data(), *read));
        if (!next) {
            return next.failure();
        }
        if (*next == ReplyReader::Next::enough) {
            return {};
        }
    }
}

}  // namespace

Result<ReplyStatus> sendOnce(const HttpRequest& request, Deadline deadline, ReplyReader& reader) {
    // A deadline already spent is reported before any handle is opened.
    if (millisecondsLeft(deadline) <= 0) {
        return errorFailure(ERROR_WINHTTP_TIMEOUT);
    }
    Result<Target> target = crackUrl(request.url);
    if (!target) {
        return target.failure();
    }
    Connection connection{
        WinHttpOpen(L"velmora-launcher", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                    WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC),
        nullptr};
    if (connection.session.handle == nullptr) {
        return lastFailure();
    }
    connection.connection.handle =
        WinHttpConnect(connection.session.handle, target->host.c_str(), target->port, 0);
    if (connection.connection.handle == nullptr) {
        return lastFailure();
    }
    // Declared before the Request, so destroyed after it: the callback writes to this step until
    // the handle has closed. The connection above outlives both.
    Step step;
    Result<HINTERNET> opened = openRequest(connection, request, *target, step);
    if (!opened) {
        return opened.failure();
    }
    Request handle(*opened, step);
    if (Status exchanged = sendAndReceiveHeaders(handle, request, step, deadline); !exchanged) {
        return exchanged.failure();
    }
    ReplyStatus status = readStatus(handle.get());
    // Returning here closes the request with its body unread.
    if (!reader.wantBody(status)) {
        return status;
    }
    if (Status body = readBody(handle, status, step, deadline, reader); !body) {
        return body.failure();
    }
    return status;
}

}  // namespace velmora::detail
