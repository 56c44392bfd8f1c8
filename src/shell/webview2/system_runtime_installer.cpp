/*
 * Carries out the installer steps with Win32 calls: message boxes, a download streamed to a file,
 * a signature check and a child process that is waited for. The bootstrapper's path links the
 * steps: bootstrapperPath names it, download fills it, verify judges it, runAndWait starts it and
 * remove deletes it. The object keeps only the download address between calls, so the caller must
 * hold the path and keep that order.
 */
#include "shell/webview2/system_runtime_installer.hpp"

#include <windows.h>

#include <chrono>
#include <fstream>
#include <softpub.h>
#include <wintrust.h>

#include "community/http_client.hpp"
#include "core/utf8.hpp"
#include "platform/windows/last_error.hpp"
#include "platform/windows/wide_text.hpp"

namespace velmora::shell::webview2 {
namespace {

// The bootstrapper is a few megabytes; anything far larger is not it.
constexpr std::size_t bootstrapperLimit = 64u << 20;

// Streams a reply's body into the target file. wantBody comes first and opens the file, take
// appends each piece, and finish, called once the request is over, decides whether the file is
// complete.
class FileWriter final : public ReplyReader {
  public:
    explicit FileWriter(const std::filesystem::path& target) : target_(target) {}

    bool wantBody(const ReplyStatus& status) override {
        status_ = status.code;
        // Any other status leaves an existing target untouched, since the file is opened and
        // truncated only below; finish then reports the code.
        if (status.code != 200) {
            return false;
        }
        out_.open(target_, std::ios::binary | std::ios::trunc);
        return out_.is_open();
    }
    Result<Next> take(std::string_view piece) override {
        // Counted before the write, so the piece that crosses the limit of 67,108,864 bytes is
        // never written, and no announced length has to be believed.
        written_ += piece.size();
        if (written_ > bootstrapperLimit) {
            return Failure{"the WebView2 bootstrapper is larger than it can be",
                           ErrorKind::protocol};
        }
        if (!out_.write(piece.data(), static_cast<std::streamsize>(piece.size()))) {
            return Failure{"cannot write " + pathToUtf8(target_), ErrorKind::io};
        }
        return Next::more;
    }
    Status finish() {
        if (status_ != 200) {
            return Failure{"the WebView2 bootstrapper could not be downloaded: HTTP " +
                               std::to_string(status_),
                           ErrorKind::httpStatus};
        }
        // Closing flushes what the stream still buffers, so a full disk may show only here. The
        // stream must be tested after it, and an empty body counts as a failure too.
        out_.close();
        if (!out_ || written_ == 0) {
            return Failure{"cannot write " + pathToUtf8(target_), ErrorKind::io};
        }
        return {};
    }

  private:
    // A reference, not a copy: the path given to the constructor must outlive the writer.
    const std::filesystem::path& target_;
    std::ofstream out_;
    int status_ = 0;
    std::size_t written_ = 0;
};

}  // namespace

bool SystemRuntimeInstaller::askToInstall(std::string_view text) {
    return MessageBoxW(nullptr, platform::toWide(text).c_str(),
                       platform::toWide(missingRequirementsTitle).c_str(),
                       MB_OKCANCEL | MB_ICONWARNING | MB_SETFOREGROUND) == IDOK;
}

void SystemRuntimeInstaller::showError(std::string_view text) {
    MessageBoxW(nullptr, platform::toWide(text).c_str(), platform::toWide(errorTitle).c_str(),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

Result<std::filesystem::path> SystemRuntimeInstaller::bootstrapperPath() {
    wchar_t folder[MAX_PATH + 1]{};
    DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    // On success the length leaves out the terminating zero, so at most MAX_PATH fits; when the
    // buffer is too small, the call returns the larger size it needs. Both failures end here.
    if (length == 0 || length > MAX_PATH) {
        return Failure{platform::lastErrorText(), ErrorKind::notFound};
    }
    return std::filesystem::path(folder) / std::string(bootstrapperFileName);
}

Status SystemRuntimeInstaller::download(const std::filesystem::path& target) {
    HttpRequest request;
    request.url = bootstrapperUrl_;
    request.timeLimit = std::chrono::minutes(5);
    FileWriter writer(target);
    Result<ReplyStatus> reply = sendRequest(request, writer);
    // A failed request is reported first, with its own error; finish then judges the HTTP status
    // and the written file.
    if (!reply) {
        return reply.failure();
    }
    return writer.finish();
}

Status SystemRuntimeInstaller::verify(const std::filesystem::path& file) {
    // fileInfo holds only a pointer into this string, so it has to live until the closing call
    // below.
    std::wstring path = file.wstring();
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof fileInfo;
    fileInfo.pcwszFilePath = path.c_str();
    WINTRUST_DATA trust{};
    trust.cbStruct = sizeof trust;
    trust.dwUIChoice = WTD_UI_NONE;
    trust.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    trust.dwUnionChoice = WTD_CHOICE_FILE;
    trust.pFile = &fileInfo;
    trust.dwStateAction = WTD_STATEACTION_VERIFY;
    trust.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    LONG verdict = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &trust);
    // The verify call leaves state data in `trust` that only a close call with the same structure
    // frees, whatever the verdict. The verdict is kept apart because the second call returns a
    // result of its own.
    trust.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &trust);
    if (verdict != ERROR_SUCCESS) {
        // WinVerifyTrust returns its verdict as a value; it is made the last error so that
        // lastErrorText can word it.
        SetLastError(static_cast<DWORD>(verdict));
        return Failure{
            "the downloaded WebView2 bootstrapper is not validly signed, so it was not "
            "started: " +
                platform::lastErrorText(),
            ErrorKind::refused};
    }
    return {};
}

Result<unsigned long> SystemRuntimeInstaller::runAndWait(const std::filesystem::path& program) {
    // The quotes keep a path with spaces together as one argument. The string is not const because
    // CreateProcessW may write into the command line it is given.
    std::wstring commandLine = L"\"" + program.wstring() + L"\" /silent /install";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return Failure{platform::lastErrorText(), ErrorKind::other};
    }
    CloseHandle(process.hThread);
    // Blocks the calling thread without a time limit; the exit code is final only after this.
    WaitForSingleObject(process.hProcess, INFINITE);
    // Starts as a failure, so an exit code that cannot be read does not pass for 0.
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return static_cast<unsigned long>(status);
}

void SystemRuntimeInstaller::remove(const std::filesystem::path& file) {
    DeleteFileW(file.c_str());
}

}  // namespace velmora::shell::webview2
