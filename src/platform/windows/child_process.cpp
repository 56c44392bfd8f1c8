#include "platform/child_process.hpp"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/windows/last_error.hpp"

namespace velmora::platform {
namespace {

class Handle {
  public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }

    HANDLE get() const { return handle_; }
    HANDLE* out() { return &handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    void reset() {
        if (handle_ != nullptr) {
            CloseHandle(std::exchange(handle_, nullptr));
        }
    }

  private:
    HANDLE handle_ = nullptr;
};

// Only the three handles named here reach the child, whatever other handles of this process
// are inheritable while another thread starts a program.
class InheritedHandles {
  public:
    explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        ready_ =
            InitializeProcThreadAttributeList(list_, 1, 0, &size) &&
            UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                      handles_.size() * sizeof(HANDLE), nullptr, nullptr);
    }
    ~InheritedHandles() {
        if (list_ != nullptr) {
            DeleteProcThreadAttributeList(list_);
        }
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;

    bool ready() const { return ready_; }
    LPPROC_THREAD_ATTRIBUTE_LIST list() const { return list_; }

  private:
    std::vector<HANDLE> handles_;
    std::vector<unsigned char> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
    bool ready_ = false;
};

// A job that ends its processes when its last handle closes: when this process ends, however
// it ends, the helper goes with it.
Handle jobEndingWithThisProcess() {
    Handle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) {
        return job;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits)) {
        job.reset();
    }
    return job;
}

// The child's output: a named pipe, so that this side can wait for data and for the child's
// end at once. An anonymous pipe could only be read until every writer had closed it, and a
// process the child leaves behind (a debugger a crash started) may hold it open for ever.
struct OutputPipe {
    Handle read;
    Handle write;  // inheritable, for the child
};

Result<OutputPipe> outputPipe(SECURITY_ATTRIBUTES& inheritable) {
    static std::atomic<unsigned> made{0};
    const std::wstring name = LR"(\\.\pipe\velmora-helper-)" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++made);
    OutputPipe pipe;
    pipe.read = Handle(CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
        64 * 1024, 0, nullptr));
    if (!pipe.read) {
        return lastErrorFailure();
    }
    pipe.write = Handle(
        CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, 0, nullptr));
    if (!pipe.write) {
        return lastErrorFailure();
    }
    return pipe;
}

}  // namespace

struct ChildProcess::State {
    Handle process;
    Handle job;
    Handle input;
    Handle output;
    Handle outputReady{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::mutex lock;
    std::optional<ChildExit> collected;
};

std::string describeChildExit(const ChildExit& exit) {
    // Small codes are the program's own; large ones are the exceptions that ended it.
    if (exit.code < 0x10000) {
        return "код выхода " + std::to_string(exit.code);
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(exit.code));
    return "код выхода " + std::string(hex);
}

Result<ChildProcess> ChildProcess::start(const std::filesystem::path& program) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle inputRead, inputWrite;
    if (!CreatePipe(inputRead.out(), inputWrite.out(), &inheritable, 0)) {
        return lastErrorFailure();
    }
    SetHandleInformation(inputWrite.get(), HANDLE_FLAG_INHERIT, 0);
    Result<OutputPipe> output = outputPipe(inheritable);
    if (!output) {
        return output.failure();
    }
    Handle outputRead = std::move(output->read);
    Handle outputWrite = std::move(output->write);
    Handle discard(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inheritable, OPEN_EXISTING, 0, nullptr));
    if (!discard) {
        return lastErrorFailure();
    }
    InheritedHandles inherited({inputRead.get(), outputWrite.get(), discard.get()});
    if (!inherited.ready()) {
        return lastErrorFailure();
    }

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = inputRead.get();
    startup.StartupInfo.hStdOutput = outputWrite.get();
    startup.StartupInfo.hStdError = discard.get();
    startup.lpAttributeList = inherited.list();
    // The program's own name is read back up to the next quote, with no escapes; a Windows
    // path holds no quote.
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    PROCESS_INFORMATION started{};
    // Suspended until it is in its job, so that nothing it starts escapes the job. No console
    // window, though the helper is a console program.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup.StartupInfo, &started)) {
        return lastErrorFailure();
    }
    Handle thread(started.hThread);
    StatePointer state(new State);
    if (!state->outputReady) {
        TerminateProcess(started.hProcess, 1);
        CloseHandle(started.hProcess);
        return lastErrorFailure();
    }
    state->process = Handle(started.hProcess);
    // Without a job (a system that refuses nested jobs) the helper still runs; it then ends
    // with this process only when it next writes to the closed pipe.
    state->job = jobEndingWithThisProcess();
    if (state->job && !AssignProcessToJobObject(state->job.get(), state->process.get())) {
        state->job.reset();
    }
    ResumeThread(thread.get());
    state->input = std::move(inputWrite);
    state->output = std::move(outputRead);
    return ChildProcess(std::move(state));
}

void ChildProcess::StateDeleter::operator()(State* state) const {
    delete state;
}

Status ChildProcess::sendInput(std::string_view bytes) {
    Status sent;
    while (!bytes.empty()) {
        DWORD chunk = static_cast<DWORD>(
            std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
        DWORD written = 0;
        if (!WriteFile(state_->input.get(), bytes.data(), chunk, &written, nullptr)) {
            sent = lastErrorFailure();
            break;
        }
        bytes.remove_prefix(written);
    }
    state_->input.reset();
    return sent;
}

bool ChildProcess::readOutput(std::string& into) {
    // The output ends when the child has ended, even while a process it left behind still
    // holds the pipe open: what the child wrote is read, then no more is waited for.
    HANDLE pipe = state_->output.get();
    bool ended = false;
    char buffer[4096];
    for (;;) {
        if (ended) {
            DWORD available = 0;
            if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0) {
                return false;
            }
        }
        OVERLAPPED overlapped{};
        overlapped.hEvent = state_->outputReady.get();
        ResetEvent(overlapped.hEvent);
        DWORD count = 0;
        if (!ReadFile(pipe, buffer, sizeof buffer, nullptr, &overlapped) &&
            GetLastError() != ERROR_IO_PENDING) {
            // ERROR_BROKEN_PIPE: every writer has gone.
            return false;
        }
        if (!ended) {
            HANDLE waited[2] = {overlapped.hEvent, state_->process.get()};
            if (WaitForMultipleObjects(2, waited, FALSE, INFINITE) != WAIT_OBJECT_0) {
                CancelIoEx(pipe, &overlapped);
                ended = true;
            }
        }
        if (GetOverlappedResult(pipe, &overlapped, &count, TRUE) && count > 0) {
            into.append(buffer, count);
            return true;
        }
        if (!ended && GetLastError() != ERROR_OPERATION_ABORTED) {
            return false;
        }
    }
}

void ChildProcess::terminate() {
    std::lock_guard guard(state_->lock);
    if (!state_->collected) {
        TerminateProcess(state_->process.get(), 1);
    }
}

ChildExit ChildProcess::wait() {
    WaitForSingleObject(state_->process.get(), INFINITE);
    std::lock_guard guard(state_->lock);
    if (!state_->collected) {
        DWORD code = 0;
        GetExitCodeProcess(state_->process.get(), &code);
        state_->collected = ChildExit{0, code};
    }
    return *state_->collected;
}

}  // namespace velmora::platform
