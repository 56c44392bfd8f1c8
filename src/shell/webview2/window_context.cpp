#include "shell/webview2/window_context.hpp"

#include <chrono>
#include <shellapi.h>

#include "core/json_writer.hpp"
#include "core/log.hpp"
#include "platform/windows/wide_text.hpp"
#include "shell/webview2/clipboard_text.hpp"
#include "shell/webview2/window_message_schedule.hpp"

namespace velmora::shell::webview2 {

void WindowContext::attach(HWND window) {
    window_ = window;
    ui_.open(windowMessageSchedule(window));
}

void WindowContext::minimise() {
    ui_.post([window = window_] { ShowWindow(window, SW_MINIMIZE); });
}

void WindowContext::toggleMaximise() {
    ui_.post(
        [window = window_] { ShowWindow(window, IsZoomed(window) ? SW_RESTORE : SW_MAXIMIZE); });
}

void WindowContext::quit() {
    // The queue closes at once, so nothing queued behind the quit touches the window.
    ui_.post([this] {
        ui_.close();
        PostQuitMessage(0);
    });
}

void WindowContext::openLink(const std::string& link) {
    // The link was checked by the caller; ShellExecute hands it to the scheme's handler, and no
    // command interpreter ever reads it.
    ui_.post([this, link] {
        auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
            window_, L"open", platform::toWide(link).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        if (result <= 32) {
            log("nothing opened the link " + toJson(link));
        }
    });
}

Status WindowContext::copyText(const std::string& text) {
    return callOnUi(
        ui_, [this, text] { return writeClipboardText(window_, text); }, std::chrono::seconds(5));
}

void WindowContext::log(std::string_view line) {
    logLine(line);
}

}  // namespace velmora::shell::webview2
