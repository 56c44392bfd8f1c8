/*
 * Finds another process's message box by polling the top-level windows, then reads and answers it.
 * Each pass hands a search record to the window callback, which fills in the handle on a match.
 * The text is read and the caller's hook run before the button is pressed, because the box may be
 * gone afterwards.
 */
#include "box_answer.hpp"

#include "platform/windows/wide_text.hpp"

namespace velmora::testsupport {
namespace {

struct Search {
    DWORD processId;
    std::wstring title;
    HWND found = nullptr;
};

BOOL CALLBACK visit(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t type[16]{};
    wchar_t title[256]{};
    GetClassNameW(window, type, 16);
    GetWindowTextW(window, title, 256);
    // #32770 is the window class of system dialogs, message boxes included. Returning FALSE ends
    // the enumeration at the first match.
    if (owner == search.processId && std::wstring(type) == L"#32770" && search.title == title) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

std::optional<std::string> answerBox(
    DWORD processId, const std::string& title, int button,
    const std::function<void(const std::string& text)>& whileShown) {
    Search search{processId, platform::toWide(title)};
    // 300 tries, 100 ms apart, make the 30 seconds.
    for (int attempt = 0; attempt < 300 && search.found == nullptr; ++attempt) {
        EnumWindows(visit, reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr) {
            Sleep(100);
        }
    }
    if (search.found == nullptr) {
        return std::nullopt;
    }
    wchar_t text[1024]{};
    // A message box keeps its text in the static control with id 0xFFFF.
    GetDlgItemTextW(search.found, 0xFFFF, text, 1024);
    std::string said = platform::fromWide(text);
    if (whileShown) {
        whileShown(said);
    }
    PostMessageW(search.found, WM_COMMAND, static_cast<WPARAM>(button), 0);
    return said;
}

}  // namespace velmora::testsupport
