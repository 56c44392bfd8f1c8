#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace velmora::shell::webview2 {

// Carries work from any thread to the window's thread, where the web view must be used, and
// only while the message loop runs: work posted after the quit, or still queued then, is
// dropped, so a late bridge reply never touches a closed web view.
class UiQueue {
  public:
    // The window message that carries the work; the window procedure hands it to `run`.
    static constexpr UINT message = WM_APP + 1;

    void open(HWND window);
    void close();
    bool post(std::function<void()> work);
    void run(LPARAM work);

  private:
    std::mutex lock_;
    HWND window_ = nullptr;
    std::atomic<bool> open_{false};
};

}  // namespace velmora::shell::webview2
