/*
 * Writes text to the real Windows clipboard and reads it back through the system's own calls. Two
 * writes in a row show that the later text replaces the earlier one. A second thread then keeps
 * the clipboard open, so a third write must fail and leave the second text there.
 */
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/windows/wide_text.hpp"
#include "shell/webview2/clipboard_text.hpp"

namespace velmora::shell::webview2 {
namespace {

std::wstring clipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) {
        return L"(not opened)";
    }
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        // The memory belongs to the clipboard, so the text is copied out before it is unlocked and
        // the clipboard closed.
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

TEST(Clipboard, TheCopiedTextArrivesAsUnicodeTextAndReplacesTheLast) {
    HWND owner = CreateWindowExW(0, L"STATIC", L"clipboard owner", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    const std::string first = "Лаунчер: 1.4.0\nСистема: Windows 10.0, сборка 19045\n";
    ASSERT_TRUE(writeClipboardText(owner, first).ok());
    EXPECT_EQ(clipboardText(), platform::toWide(first));
    ASSERT_TRUE(writeClipboardText(owner, "second").ok());
    EXPECT_EQ(clipboardText(), L"second");

    // Held open by another thread for longer than the tries last: refused with the reason.
    std::promise<bool> opened;
    std::promise<void> release;
    std::thread holder([&] {
        const bool open = OpenClipboard(nullptr);
        opened.set_value(open);
        // The clipboard stays open until the refused write has returned; the same thread must
        // close it.
        release.get_future().wait();
        if (open) {
            CloseClipboard();
        }
    });
    const bool held = opened.get_future().get();
    Status refused = writeClipboardText(owner, "third");
    release.set_value();
    holder.join();
    // Asserted only after the join, since leaving the test with a joinable thread would end the
    // process.
    ASSERT_TRUE(held);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(clipboardText(), L"second");
    DestroyWindow(owner);
}

}  // namespace
}  // namespace velmora::shell::webview2
