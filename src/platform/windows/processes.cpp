#include "platform/processes.hpp"

#include <windows.h>

#include <tlhelp32.h>

#include "core/text.hpp"
#include "platform/windows/last_error.hpp"
#include "platform/windows/wide_text.hpp"

namespace velmora::platform {

std::vector<std::uint32_t> processIdsNamed(std::string_view imageName) {
    std::vector<std::uint32_t> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return ids;
    }
    PROCESSENTRY32W entry{};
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

Status terminateProcess(std::uint32_t id) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, id);
    if (process == nullptr) {
        return Failure{lastErrorText(), ErrorKind::refused};
    }
    Status ended =
        TerminateProcess(process, 1) ? Status{} : Failure{lastErrorText(), ErrorKind::refused};
    CloseHandle(process);
    return ended;
}

}  // namespace velmora::platform
