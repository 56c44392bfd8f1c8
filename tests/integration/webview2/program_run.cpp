#include "program_run.hpp"

#include <windows.h>

#include <algorithm>
#include <thread>

namespace velmora::testsupport {
namespace {

// All the pipe gives while `process` runs and what is left in it once it has ended. Not "until
// the pipe closes": a window the program opens may start Wine's desktop process, which inherits
// the program's output handles and outlives it, so the pipe would stay open for minutes.
std::string drain(HANDLE pipe, HANDLE process) {
    std::string text;
    char buffer[4096];
    for (bool ended = false;;) {
        DWORD waiting = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) {
            break;  // every writer has closed it
        }
        if (waiting > 0) {
            DWORD read = 0;
            if (!ReadFile(pipe, buffer, std::min(waiting, static_cast<DWORD>(sizeof buffer)), &read,
                          nullptr)) {
                break;
            }
            text.append(buffer, read);
            continue;
        }
        if (ended) {
            break;  // all the program wrote before it ended has been read
        }
        ended = WaitForSingleObject(process, 20) == WAIT_OBJECT_0;
    }
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            plain += text[i];
        }
    }
    return plain;
}

}  // namespace

ProgramRun runProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments,
                      const std::function<void(DWORD processId)>& whileRunning) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errorRead = nullptr, errorWrite = nullptr;
    CreatePipe(&outRead, &outWrite, &inherit, 0);
    CreatePipe(&errorRead, &errorWrite, &inherit, 0);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errorRead, HANDLE_FLAG_INHERIT, 0);

    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    for (const std::string& argument : arguments) {
        commandLine += L" " + std::wstring(argument.begin(), argument.end());
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = outWrite;
    startup.hStdError = errorWrite;
    PROCESS_INFORMATION process{};
    ProgramRun run;
    BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                  nullptr, nullptr, &startup, &process);
    CloseHandle(outWrite);
    CloseHandle(errorWrite);
    if (!started) {
        run.status = GetLastError();
        run.error = "could not start " + program.string();
        CloseHandle(outRead);
        CloseHandle(errorRead);
        return run;
    }
    std::thread errors([&] { run.error = drain(errorRead, process.hProcess); });
    std::thread answer([&] {
        if (whileRunning) {
            whileRunning(process.dwProcessId);
        }
    });
    std::thread watch([&] {
        if (WaitForSingleObject(process.hProcess, 60'000) == WAIT_TIMEOUT) {
            run.timedOut = true;
            TerminateProcess(process.hProcess, 99);
        }
    });
    run.out = drain(outRead, process.hProcess);
    errors.join();
    watch.join();
    answer.join();
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    run.status = status;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(outRead);
    CloseHandle(errorRead);
    return run;
}

}  // namespace velmora::testsupport
