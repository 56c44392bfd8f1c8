/*
 * Creates, inspects, replaces and removes links to folders. New links are junctions: an empty
 * folder is created first, then mount point data is written onto it. Inspection and removal both
 * start from entryAt, which describes the entry itself, and isLink, which accepts symbolic links
 * as well as junctions. Replacing is removal followed by creation, so whatever removal refuses to
 * touch also stops a replacement.
 */
#include "platform/directory_link.hpp"

#include <windows.h>

#include <optional>
#include <winioctl.h>

#include "platform/junction_data.hpp"
#include "platform/system_error.hpp"
#include "platform/windows/last_error.hpp"
#include "platform/windows/target_information.hpp"

namespace velmora::platform {
namespace {

Status setMountPoint(const std::filesystem::path& link, const std::vector<unsigned char>& data) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder at all, and
    // FILE_FLAG_OPEN_REPARSE_POINT opens the entry itself instead of following it.
    HANDLE folder = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        return lastErrorFailure();
    }
    DWORD returned = 0;
    BOOL set =
        DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, const_cast<unsigned char*>(data.data()),
                        static_cast<DWORD>(data.size()), nullptr, 0, &returned, nullptr);
    // The error is taken before CloseHandle, which could overwrite the thread's last error.
    Status outcome = set ? Status{} : lastErrorFailure();
    CloseHandle(folder);
    return outcome;
}

struct Entry {
    bool exists = false;
    bool missing = false;  // nothing of that name; false also when it cannot be looked at
    DWORD attributes = 0;
    DWORD reparseTag = 0;
};

// The entry itself, not what a link there leads to.
Entry entryAt(const std::filesystem::path& path) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return {false, error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND};
    }
    FindClose(search);
    Entry entry{true, false, found.dwFileAttributes, 0};
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // dwReserved0 holds the reparse tag only when the reparse attribute is set; otherwise the
        // tag stays 0 and isLink says no.
        entry.reparseTag = found.dwReserved0;
    }
    return entry;
}

// Reparse points with other tags do not count as links, so removeDirectoryLink refuses them.
bool isLink(const Entry& entry) {
    return (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (entry.reparseTag == IO_REPARSE_TAG_MOUNT_POINT ||
            entry.reparseTag == IO_REPARSE_TAG_SYMLINK);
}

}  // namespace

Status makeDirectoryLink(const std::filesystem::path& link, const std::filesystem::path& target) {
    std::error_code error;
    std::filesystem::path absoluteTarget = std::filesystem::absolute(target, error);
    if (error) {
        return systemFailure(error);
    }
    // A junction stores a full path, so the target is made absolute and its "." and ".." parts are
    // folded away first.
    std::wstring printName = absoluteTarget.lexically_normal().wstring();
    std::u16string print(printName.begin(), printName.end());
    Result<std::vector<unsigned char>> data =
        mountPointReparseData(junctionTargetName(print), print);
    if (!data) {
        return data.failure();
    }
    if (!CreateDirectoryW(link.c_str(), nullptr)) {
        return lastErrorFailure();
    }
    Status set = setMountPoint(link, *data);
    // Takes back the folder created above, so that a failed call leaves no empty folder in the
    // link's place.
    if (!set) {
        RemoveDirectoryW(link.c_str());
    }
    return set;
}

LinkSlot inspectLinkSlot(const std::filesystem::path& link, const std::filesystem::path& target) {
    Entry entry = entryAt(link);
    if (!entry.exists) {
        return entry.missing ? LinkSlot::nothing : LinkSlot::other;
    }
    if (isLink(entry)) {
        std::optional<BY_HANDLE_FILE_INFORMATION> reached = targetInformation(link);
        std::optional<BY_HANDLE_FILE_INFORMATION> wanted = targetInformation(target);
        // Compares volume serial and file index rather than paths, so two spellings of one folder
        // match. A link whose target cannot be reached counts as linkElsewhere.
        const bool same = reached && wanted &&
                          (reached->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                          reached->dwVolumeSerialNumber == wanted->dwVolumeSerialNumber &&
                          reached->nFileIndexHigh == wanted->nFileIndexHigh &&
                          reached->nFileIndexLow == wanted->nFileIndexLow;
        return same ? LinkSlot::linkToTarget : LinkSlot::linkElsewhere;
    }
    return (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? LinkSlot::folder : LinkSlot::other;
}

Status replaceDirectoryLink(const std::filesystem::path& link,
                            const std::filesystem::path& target) {
    // The old link has to go first, as CreateDirectoryW fails on a name already taken. If the
    // creation then fails, the old link is not restored.
    if (Status removed = removeDirectoryLink(link); !removed) {
        return removed;
    }
    return makeDirectoryLink(link, target);
}

Status removeDirectoryLink(const std::filesystem::path& link) {
    Entry entry = entryAt(link);
    if (!entry.exists || !isLink(entry)) {
        // No system call failed here, so the last error is set by hand for lastErrorFailure to
        // report.
        SetLastError(entry.exists ? ERROR_ALREADY_EXISTS : ERROR_FILE_NOT_FOUND);
        return lastErrorFailure();
    }
    // Removing a junction or a folder's symbolic link removes the link, never the folder it
    // leads to or anything inside.
    BOOL removed = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                       ? RemoveDirectoryW(link.c_str())
                       : DeleteFileW(link.c_str());
    if (!removed) {
        return lastErrorFailure();
    }
    return {};
}

}  // namespace velmora::platform
