#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace velmora::testsupport {

// Waits, at most 30 seconds, for a message box titled `title` that process `processId` shows,
// hands its text to `whileShown` (when given), presses `button` (IDOK, IDCANCEL) on it, and
// gives its text; nothing when none came. Under Wine this needs a window driver; the Windows lane
// uses the null one.
std::optional<std::string> answerBox(
    DWORD processId, const std::string& title, int button,
    const std::function<void(const std::string& text)>& whileShown = {});

}  // namespace velmora::testsupport
