/*
 * Finds processes by image name, tells what an id runs as and for whom, waits for a process to end
 * and ends it. Each query by id opens the process anew with only the rights it needs, and when
 * that fails the error code decides between an ended process and another user's. The opened handle
 * is wrapped so that every return closes it. Ownership is a comparison of token SIDs, and
 * termination uses the same handle that was checked, so the id cannot pass to a different process
 * in between.
 */
#include "platform/processes.hpp"

#include <windows.h>

#include <algorithm>
#include <string>
#include <tlhelp32.h>
#include <utility>
#include <vector>

#include "core/text.hpp"
#include "platform/windows/last_error.hpp"
#include "platform/windows/wide_text.hpp"

namespace velmora::platform {
namespace {

// Closes a process or token handle at the end of the scope and leaves null alone. Copying is
// deleted because two owners would close the same handle twice.
class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (handle_ != nullptr) {
            CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_;
};

// The user of a process's token, as its SID's bytes; empty when the token cannot be read.
std::vector<unsigned char> tokenUser(HANDLE process) {
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &rawToken)) {
        return {};
    }
    const Handle token(rawToken);
    DWORD size = 0;
    // This call has no buffer and is expected to fail; it is made for the size alone, which
    // depends on the length of the SID.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) {
        return {};
    }
    PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    if (!IsValidSid(sid)) {
        return {};
    }
    // The SID lies inside `buffer`, so its bytes are copied out before the buffer goes.
    const auto* bytes = static_cast<const unsigned char*>(sid);
    return std::vector<unsigned char>(bytes, bytes + GetLengthSid(sid));
}

// A process that has ended can still be opened while someone holds a handle to it, so a successful
// open proves nothing and the exit code is asked.
bool stillRunning(HANDLE process) {
    DWORD exitCode = 0;
    return GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
}

ProcessOwner ownerOf(HANDLE process) {
    // Asked first, so that a process already over is reported as ended and not as another user's.
    if (!stillRunning(process)) {
        return ProcessOwner::ended;
    }
    // Read on the first call and kept for the rest of the run. Should that read yield nothing, the
    // test for an empty `user` below keeps two unreadable tokens from counting as the same user.
    static const std::vector<unsigned char> currentUser = tokenUser(GetCurrentProcess());
    std::vector<unsigned char> user = tokenUser(process);
    return !user.empty() && user == currentUser ? ProcessOwner::currentUser
                                                : ProcessOwner::otherUser;
}

// A process opened with `rights`, or why it could not be: an id that names no process any more
// is ERROR_INVALID_PARAMETER.
struct Opened {
    HANDLE handle = nullptr;
    ProcessOwner ownerWhenClosed = ProcessOwner::otherUser;
};
Opened openProcess(std::uint32_t id, DWORD rights) {
    HANDLE process = OpenProcess(rights, FALSE, id);
    if (process != nullptr) {
        return {process};
    }
    // Any other error, access denied among them, counts as another user's process.
    return {nullptr, GetLastError() == ERROR_INVALID_PARAMETER ? ProcessOwner::ended
                                                               : ProcessOwner::otherUser};
}

}  // namespace

std::vector<std::uint32_t> processIdsNamed(std::string_view imageName) {
    std::vector<std::uint32_t> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // This function reports failure as INVALID_HANDLE_VALUE and not as null, so the null test in
    // Handle would not fit it. The caller gets an empty list, the same as when no process matches.
    if (snapshot == INVALID_HANDLE_VALUE) {
        return ids;
    }
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (equalsIgnoringAsciiCase(fromWide(entry.szExeFile), imageName)) {
            ids.push_back(entry.th32ProcessID);
        }
    }
    CloseHandle(snapshot);
    return ids;
}

bool processRunsAs(std::uint32_t id, std::string_view imageName) {
    Opened opened = openProcess(id, PROCESS_QUERY_LIMITED_INFORMATION);
    if (opened.handle == nullptr) {
        return false;
    }
    const Handle process(opened.handle);
    // The snapshot's name is the image's file name; the full path ends with it. Long paths
    // reach 32767 characters.
    std::wstring path(32768, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    if (!QueryFullProcessImageNameW(process.get(), 0, path.data(), &size)) {
        return false;
    }
    path.resize(size);
    // For C:\Games\app.exe the separator is at 8 and the name starts at 9. With no separator the
    // result is npos, npos + 1 wraps to 0 and the whole text is compared.
    const std::size_t separator = path.find_last_of(L"\\/");
    return stillRunning(process.get()) &&
           equalsIgnoringAsciiCase(fromWide(path.substr(separator + 1)), imageName);
}

bool waitForProcessEnd(std::uint32_t id, std::chrono::milliseconds limit) {
    Opened opened = openProcess(id, SYNCHRONIZE);
    if (opened.handle == nullptr) {
        if (opened.ownerWhenClosed == ProcessOwner::ended) {
            return true;
        }
        // Without a handle there is nothing to wait on, so the whole limit is slept through and
        // the end stays unconfirmed. The clamp turns a negative limit into 0 and keeps a huge one
        // below INFINITE, which would never return.
        Sleep(static_cast<DWORD>(std::clamp<std::int64_t>(limit.count(), 0, INFINITE - 1)));
        return false;
    }
    const Handle process(opened.handle);
    return WaitForSingleObject(process.get(), static_cast<DWORD>(std::clamp<std::int64_t>(
                                                  limit.count(), 0, INFINITE - 1))) ==
           WAIT_OBJECT_0;
}

ProcessOwner processOwner(std::uint32_t id) {
    Opened opened = openProcess(id, PROCESS_QUERY_LIMITED_INFORMATION);
    if (opened.handle == nullptr) {
        return opened.ownerWhenClosed;
    }
    const Handle process(opened.handle);
    return ownerOf(process.get());
}

Result<ProcessOwner> terminateOwnProcess(std::uint32_t id) {
    // Not inheritable: the handle never outlives this call in a child.
    Opened opened = openProcess(id, PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION);
    if (opened.handle == nullptr) {
        return opened.ownerWhenClosed;
    }
    const Handle process(opened.handle);
    // An ended process or another user's is an answer here, not a failure, and the process is left
    // untouched.
    if (ProcessOwner owner = ownerOf(process.get()); owner != ProcessOwner::currentUser) {
        return owner;
    }
    if (!TerminateProcess(process.get(), 1)) {
        // Taken before stillRunning, whose system call could replace the thread's last error.
        Failure why = lastErrorFailure();
        // A process that ended in between refuses to be terminated; it is stopped all the same.
        if (!stillRunning(process.get())) {
            return ProcessOwner::ended;
        }
        return why;
    }
    // The end has been requested but may still be under way; waitForProcessEnd can confirm it.
    return ProcessOwner::currentUser;
}

}  // namespace velmora::platform
