#pragma once

#include <windows.h>

#include <string_view>

#include "core/result.hpp"

namespace velmora::shell::webview2 {

// Replaces the clipboard's content with `text` (UTF-8) as Unicode text, owned by `owner`. The
// clipboard is one for the whole session: while another program holds it open, this tries
// again for a moment before it fails with the system's reason.
Status writeClipboardText(HWND owner, std::string_view text);

}  // namespace velmora::shell::webview2
