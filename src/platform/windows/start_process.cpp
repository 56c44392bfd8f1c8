#include "platform/start_process.hpp"

#include <windows.h>

#include <string>
#include <system_error>

#include "platform/windows/last_error.hpp"

namespace velmora::platform {

Status startDetached(const std::filesystem::path& program,
                     const std::filesystem::path& workingFolder) {
    // CreateProcessW may write into the command line, so it gets a copy of its own.
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workingFolder.c_str(), &startup, &process)) {
        return Failure{lastErrorText()};
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {};
}

}  // namespace velmora::platform
