#include "shell/webview2/clipboard_text.hpp"

#include <cstring>

#include "platform/windows/last_error.hpp"
#include "platform/windows/wide_text.hpp"

namespace velmora::shell::webview2 {
namespace {

bool openClipboard(HWND owner) {
    // Another program may hold the clipboard for a few milliseconds (a clipboard manager reads
    // every change); 20 tries of 25 ms cover that and still answer the page at once.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (OpenClipboard(owner)) {
            return true;
        }
        Sleep(25);
    }
    return false;
}

}  // namespace

Status writeClipboardText(HWND owner, std::string_view text) {
    const std::wstring wide = platform::toWide(text);
    const SIZE_T bytes = (wide.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) {
        return Failure{platform::lastErrorText(), ErrorKind::io};
    }
    void* target = GlobalLock(memory);
    if (target == nullptr) {
        Failure failure{platform::lastErrorText(), ErrorKind::io};
        GlobalFree(memory);
        return failure;
    }
    std::memcpy(target, wide.c_str(), bytes);
    GlobalUnlock(memory);
    if (!openClipboard(owner)) {
        Failure failure{platform::lastErrorText(), ErrorKind::refused};
        GlobalFree(memory);
        return failure;
    }
    Status outcome;
    if (!EmptyClipboard()) {
        outcome = Failure{platform::lastErrorText(), ErrorKind::io};
        GlobalFree(memory);
    } else if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
        outcome = Failure{platform::lastErrorText(), ErrorKind::io};
        GlobalFree(memory);
    }
    // Once set, the memory is the system's.
    CloseClipboard();
    return outcome;
}

}  // namespace velmora::shell::webview2
