#include "platform/directory_link.hpp"

#include <windows.h>

#include <winioctl.h>

#include "platform/junction_data.hpp"
#include "platform/windows/last_error.hpp"

namespace velmora::platform {
namespace {

Failure lastFailure(ErrorKind kind) {
    return Failure{lastErrorText(), kind};
}

Status setMountPoint(const std::filesystem::path& link, const std::vector<unsigned char>& data) {
    HANDLE folder = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        return lastFailure(ErrorKind::io);
    }
    DWORD returned = 0;
    BOOL set =
        DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, const_cast<unsigned char*>(data.data()),
                        static_cast<DWORD>(data.size()), nullptr, 0, &returned, nullptr);
    Status outcome = set ? Status{} : lastFailure(ErrorKind::io);
    CloseHandle(folder);
    return outcome;
}

}  // namespace

Status makeDirectoryLink(const std::filesystem::path& link, const std::filesystem::path& target) {
    std::error_code error;
    std::filesystem::path absoluteTarget = std::filesystem::absolute(target, error);
    if (error) {
        return Failure{error.message(), ErrorKind::io};
    }
    std::wstring printName = absoluteTarget.lexically_normal().wstring();
    std::u16string print(printName.begin(), printName.end());
    Result<std::vector<unsigned char>> data =
        mountPointReparseData(junctionTargetName(print), print);
    if (!data) {
        return data.failure();
    }
    if (!CreateDirectoryW(link.c_str(), nullptr)) {
        return lastFailure(GetLastError() == ERROR_ALREADY_EXISTS ? ErrorKind::refused
                                                                  : ErrorKind::io);
    }
    Status set = setMountPoint(link, *data);
    if (!set) {
        RemoveDirectoryW(link.c_str());
    }
    return set;
}

}  // namespace velmora::platform
