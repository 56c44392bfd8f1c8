#include "platform/folder_opener.hpp"

#include <windows.h>

#include <string>

#include "core/utf8.hpp"
#include "platform/windows/last_error.hpp"

namespace velmora::platform {

Result<FolderOpener> folderOpener(const std::filesystem::path& folder) {
    // The Windows folder's own explorer.exe by its full path, never one found beside the
    // launcher or on PATH.
    wchar_t windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return Failure{"не найдена папка Windows: " + lastErrorText(), ErrorKind::notFound};
    }
    // Explorer reads its own command line: the folder without a trailing separator, which would
    // escape the closing quote.
    std::filesystem::path shown = folder;
    shown.make_preferred();
    std::wstring text = shown.native();
    while (text.size() > 3 && (text.back() == L'\\' || text.back() == L'/')) {
        text.pop_back();
    }
    return FolderOpener{std::filesystem::path(std::wstring(windows, length)) / L"explorer.exe",
                        {pathToUtf8(std::filesystem::path(text))}};
}

}  // namespace velmora::platform
