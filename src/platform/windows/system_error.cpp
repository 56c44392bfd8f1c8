/*
 * Sorts Windows error codes into the program's few error kinds and turns the calling thread's last
 * error into a failure. Winsock codes are numbered among the system's own, so one switch serves
 * both.
 */
#include "platform/system_error.hpp"

#include <windows.h>

#include "platform/windows/last_error.hpp"

namespace velmora::platform {

ErrorKind systemErrorKind(int code) {
    // lastErrorFailure casts the DWORD to int; casting back restores the same value for
    // comparison.
    switch (static_cast<DWORD>(code)) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_MOD_NOT_FOUND:
        case ERROR_PROC_NOT_FOUND:
        case ERROR_DEV_NOT_EXIST:
        case ERROR_NOT_FOUND:
        case WSAHOST_NOT_FOUND:
        case WSANO_DATA:
        case WSAEADDRNOTAVAIL:
            return ErrorKind::notFound;
        // Besides missing rights, this group takes in whatever stands in the way: a file in use,
        // locked or already there.
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
        case ERROR_PRIVILEGE_NOT_HELD:
        case ERROR_CONNECTION_REFUSED:
        case WSAECONNREFUSED:
        case WSAEACCES:
            return ErrorKind::refused;
        case WAIT_TIMEOUT:
        case ERROR_TIMEOUT:
        case ERROR_SEM_TIMEOUT:
        case WSAETIMEDOUT:
            return ErrorKind::timeout;
        case ERROR_INVALID_PARAMETER:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_DIRECTORY:
        case ERROR_BAD_EXE_FORMAT:
        case ERROR_EXE_MACHINE_TYPE_MISMATCH:
        case ERROR_UNSUPPORTED_TYPE:
        case WSAEINVAL:
            return ErrorKind::invalidInput;
        case ERROR_OPERATION_ABORTED:
        case ERROR_CANCELLED:
        case WSAECANCELLED:
            return ErrorKind::cancelled;
        // A code without a case becomes `io`, so a new case is needed only where callers must tell
        // it apart.
        default:
            return ErrorKind::io;
    }
}

// Call it directly after the function that failed, since any system call in between may replace
// the last error.
Failure lastErrorFailure() {
    return systemFailure(static_cast<int>(GetLastError()));
}

}  // namespace velmora::platform
