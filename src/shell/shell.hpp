#pragma once

// What the launcher needs of a window shell, with no platform type in sight: each platform's
// shell (shell/gtk, shell/webview2) implements `run`.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace velmora::shell {

// The window operations the back end may ask for. Every member may be called from any thread;
// the shell carries the work over to its own.
class ShellContext {
  public:
    virtual ~ShellContext() = default;

    virtual void minimise() = 0;
    virtual void toggleMaximise() = 0;
    // Ends the message loop; the shell then closes the window and runs the shut-down hook.
    virtual void quit() = 0;
    // Hands a link, already found safe to open, to the system's handler for its scheme.
    virtual void openLink(const std::string& link) = 0;
    // Puts `text` (UTF-8) on the system's clipboard, from the window itself: the page, served
    // from the launcher's own scheme, may be refused the clipboard. Waits until it is there; fails
    // with the reason when the system refuses or the window is closing. Never called on the
    // window's thread.
    virtual Status copyText(const std::string& text) = 0;
    // Into the launcher's log (core/log.hpp).
    virtual void log(std::string_view line) = 0;
};

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
};

// One file of the page, compiled into the executable; `path` is relative to the web root.
struct PageFile {
    std::string_view path;
    std::string_view mimeType;
    std::string_view bytes;
};

// Takes one bridge message from the page and answers it once through `reply`, from any thread
// and in any order relative to other messages.
using BridgeHandler =
    std::function<void(std::string message, std::function<void(std::string reply)> reply)>;

struct WindowSettings {
    std::string title;
    int width = 0;
    int height = 0;
    int minWidth = 0;
    int minHeight = 0;
    Colour background;
    std::span<const PageFile> pageFiles;
    std::function<void(ShellContext&)> startup;
    std::function<void(ShellContext&)> shutdown;
    BridgeHandler bridge;
    // Lets a WebDriver session drive the window. Only the test build of the launcher sets it.
    bool allowAutomation = false;
};

// Opens the window and blocks until a quit has been asked for, the window has closed and the
// shut-down hook has returned. Fails without opening a window when the shell cannot start.
Status run(const WindowSettings& settings);

}  // namespace velmora::shell
