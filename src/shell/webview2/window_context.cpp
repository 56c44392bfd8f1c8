#include "shell/webview2/window_context.hpp"

#include <iostream>
#include <shellapi.h>

#include "core/json_writer.hpp"
#include "platform/windows/wide_text.hpp"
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

void WindowContext::log(std::string_view line) {
    std::lock_guard lock(logLock_);
    std::clog << "velmora-launcher: " << line << std::endl;
}

}  // namespace velmora::shell::webview2
