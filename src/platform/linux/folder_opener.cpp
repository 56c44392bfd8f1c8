#include "platform/folder_opener.hpp"

#include "core/utf8.hpp"
#include "platform/linux/program_search.hpp"

namespace velmora::platform {

Result<FolderOpener> folderOpener(const std::filesystem::path& folder) {
    // xdg-open hands the folder to the desktop's file manager (through the portal inside a
    // sandbox); gio does the same on a GNOME desktop without it.
    if (Result<std::filesystem::path> xdgOpen = findProgramOnPath("xdg-open")) {
        return FolderOpener{*xdgOpen, {pathToUtf8(folder)}};
    }
    if (Result<std::filesystem::path> gio = findProgramOnPath("gio")) {
        return FolderOpener{*gio, {"open", pathToUtf8(folder)}};
    }
    return Failure{"в системе нет программы xdg-open, которая открывает папки",
                   ErrorKind::notFound};
}

}  // namespace velmora::platform
