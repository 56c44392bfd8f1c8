#include "platform/helper_output.hpp"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <limits>

namespace velmora::platform {
namespace {

// Ends the process with the exception's code, before the system offers it to a debugger (Wine
// starts one, and a machine may have one set up to attach) that would hold it for good.
LONG WINAPI endWithTheException(EXCEPTION_POINTERS* exception) {
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

struct HelperOutput::State {
    HANDLE pipe = nullptr;
    ~State() {
        if (pipe != nullptr) {
            CloseHandle(pipe);
        }
    }
};

HelperOutput HelperOutput::claim() {
    // A crash in the library ends the helper with its exception code at once; the launcher
    // tells the player. No dialog waits for a click that nobody would give.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(endWithTheException);
    std::unique_ptr<State, StateDeleter> state(new State);
    std::fflush(stdout);
    HANDLE self = GetCurrentProcess();
    DuplicateHandle(self, GetStdHandle(STD_OUTPUT_HANDLE), self, &state->pipe, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    // The system's standard output and the C runtime's descriptor 1 both become the standard
    // error; _dup2 closes the handle behind descriptor 1, which the copy above outlives.
    SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
    _dup2(_fileno(stderr), _fileno(stdout));
    return HelperOutput(std::move(state));
}

void HelperOutput::StateDeleter::operator()(State* state) const {
    delete state;
}

bool HelperOutput::write(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD chunk = static_cast<DWORD>(
            std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
        DWORD written = 0;
        if (state_->pipe == nullptr ||
            !WriteFile(state_->pipe, bytes.data(), chunk, &written, nullptr)) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

std::optional<std::string> readStandardInput(std::size_t limit) {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    std::string text;
    char buffer[4096];
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(input, buffer, sizeof buffer, &count, nullptr)) {
            // The writer closed its end: the whole input has been read.
            return GetLastError() == ERROR_BROKEN_PIPE ? std::optional(text) : std::nullopt;
        }
        if (count == 0) {
            return text;
        }
        if (text.size() + count > limit) {
            return std::nullopt;
        }
        text.append(buffer, count);
    }
}

}  // namespace velmora::platform
