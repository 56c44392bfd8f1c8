// The WinHTTP backend. WinHTTP runs in asynchronous mode: each step completes through the
// status callback, and the calling thread waits for it only until the overall deadline, then
// closes the request, which is the one way to cut off a request that is under way.
#include <windows.h>

#include <array>
#include <condition_variable>
#include <cwchar>
#include <mutex>
#include <string>
#include <winhttp.h>

#include "community/http_backend.hpp"
#include "core/text.hpp"
#include "platform/windows/wide_text.hpp"

namespace velmora::detail {
namespace {

Failure errorFailure(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD length = FormatMessageW(flags, GetModuleHandleW(L"winhttp.dll"), code, 0,
                                  reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length > 0 ? platform::fromWide(std::wstring_view(text, length))
                                     : "WinHTTP error " + std::to_string(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    return Failure{message};
}

Failure lastFailure() {
    return errorFailure(GetLastError());
}

// One asynchronous step at a time: the caller arms it, WinHTTP's callback completes it.
class Step {
  public:
    enum class Outcome { pending, done, failed };

    void arm() {
        std::lock_guard lock(mu_);
        outcome_ = Outcome::pending;
    }

    void complete(DWORD bytes) {
        {
            std::lock_guard lock(mu_);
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
        changed_.wait_until(lock, deadline, [this] { return outcome_ != Outcome::pending; });
        return outcome_;
    }

    void waitClosed() {
        std::unique_lock lock(mu_);
        changed_.wait(lock, [this] { return closed_; });
    }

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

void CALLBACK onStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information,
                       DWORD length) {
    if (context == 0) {
        return;
    }
    Step& step = *reinterpret_cast<Step*>(context);
    switch (status) {
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
            step.complete(0);
            break;
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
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
    ~Request() {
        WinHttpCloseHandle(handle_);
        step_.waitClosed();
    }
    HINTERNET get() const { return handle_; }

  private:
    HINTERNET handle_;
    Step& step_;
};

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

}  // namespace

Result<ReplyStatus> sendOnce(const HttpRequest& request, Deadline deadline, ReplyReader& reader) {
    const Failure timedOut = errorFailure(ERROR_WINHTTP_TIMEOUT);
    auto remaining = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   deadline - std::chrono::steady_clock::now())
            .count();
    };
    if (remaining() <= 0) {
        return timedOut;
    }
    const std::wstring url = platform::toWide(request.url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof(parts);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts) || parts.nScheme != INTERNET_SCHEME_HTTPS) {
        return lastFailure();
    }
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty()) {
        path = L"/";
    }

    Handle session{WinHttpOpen(L"velmora-launcher", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                               WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC)};
    if (session.handle == nullptr) {
        return lastFailure();
    }
    Handle connection{WinHttpConnect(session.handle, host.c_str(), parts.nPort, 0)};
    if (connection.handle == nullptr) {
        return lastFailure();
    }
    HINTERNET opened = WinHttpOpenRequest(
        connection.handle, platform::toWide(request.method).c_str(), path.c_str(), nullptr,
        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE);
    if (opened == nullptr) {
        return lastFailure();
    }
    Step step;
    if (WinHttpSetStatusCallback(
            opened, onStatus, WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES,
            0) == WINHTTP_INVALID_STATUS_CALLBACK) {
        Failure failure = lastFailure();
        WinHttpCloseHandle(opened);
        return failure;
    }
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&step);
    WinHttpSetOption(opened, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof(context));
    Request handle(opened, step);

    // The facade follows redirects itself, checking each address.
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(handle.get(), WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof(never));
    const int limit = static_cast<int>(std::min<long long>(remaining(), 0x7fffffff));
    WinHttpSetTimeouts(handle.get(), limit, limit, limit, limit);

    std::wstring headers;
    if (!request.contentType.empty()) {
        headers = L"Content-Type: " + platform::toWide(request.contentType) + L"\r\n";
    }
    auto await = [&]() -> Result<DWORD> {
        switch (step.wait(deadline)) {
            case Step::Outcome::done:
                return step.bytes();
            case Step::Outcome::failed:
                return errorFailure(step.error());
            case Step::Outcome::pending:
                break;
        }
        return timedOut;
    };

    step.arm();
    if (!WinHttpSendRequest(
            handle.get(), headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
            static_cast<DWORD>(headers.size()), const_cast<char*>(request.body.data()),
            static_cast<DWORD>(request.body.size()), static_cast<DWORD>(request.body.size()),
            context)) {
        return lastFailure();
    }
    if (Result<DWORD> sent = await(); !sent) {
        return sent.failure();
    }
    step.arm();
    if (!WinHttpReceiveResponse(handle.get(), nullptr)) {
        return lastFailure();
    }
    if (Result<DWORD> received = await(); !received) {
        return received.failure();
    }

    ReplyStatus status;
    DWORD code = 0;
    DWORD size = sizeof(code);
    WinHttpQueryHeaders(handle.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                        WINHTTP_HEADER_NAME_BY_INDEX, &code, &size, WINHTTP_NO_HEADER_INDEX);
    status.code = static_cast<int>(code);
    status.reason = platform::fromWide(queryText(handle.get(), WINHTTP_QUERY_STATUS_TEXT));
    status.location = platform::fromWide(queryText(handle.get(), WINHTTP_QUERY_LOCATION));
    const std::wstring length = queryText(handle.get(), WINHTTP_QUERY_CONTENT_LENGTH);
    const bool lengthKnown = !length.empty();
    const ULONGLONG promised = lengthKnown ? std::wcstoull(length.c_str(), nullptr, 10) : 0;
    if (lengthKnown) {
        status.contentLength = promised;
    }
    const std::string encoding =
        asciiLower(platform::fromWide(queryText(handle.get(), WINHTTP_QUERY_TRANSFER_ENCODING)));
    status.framed = lengthKnown || encoding.find("chunked") != std::string::npos;
    if (!reader.wantBody(status)) {
        return status;
    }
    // A connection closed before the promised length is not an end of the body, though
    // WinHTTP may report it as one.
    ULONGLONG received = 0;
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        step.arm();
        if (!WinHttpReadData(handle.get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                             nullptr)) {
            return lastFailure();
        }
        Result<DWORD> read = await();
        if (!read) {
            return read.failure();
        }
        if (*read == 0) {
            if (lengthKnown && received < promised) {
                return errorFailure(ERROR_WINHTTP_CONNECTION_ERROR);
            }
            return status;
        }
        received += *read;
        Result<ReplyReader::Next> next = reader.take(std::string_view(buffer.data(), *read));
        if (!next) {
            return next.failure();
        }
        if (*next == ReplyReader::Next::enough) {
            return status;
        }
    }
}

}  // namespace velmora::detail
