#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "shell/page_gate.hpp"
#include "shell/shell.hpp"
#include "shell/ui_queue.hpp"

namespace velmora::shell {

// The one road of a message from the page, the same in both shells: the gate reads it; what it
// refuses is logged and gets no answer; a drag becomes a window move queued on the window's
// thread; a call goes to the bridge, and its reply reaches the page on the window's thread.
//
// Nothing that runs a modal loop (a window move) happens inside the platform's message
// handler: a web view holds every other event of its own while one of its handlers runs.
//
// A refused message gets no answer because a web view's channel may have no way to answer only
// its sender: WebView2 posts replies to the page at the top, where a forged id could settle one
// of the page's own pending calls. An answer would also tell a probing frame only that it was
// heard.
class PageChannel {
  public:
    // Hands a reply text to the page that made the call; runs on the window's thread.
    using Answer = std::function<void(const std::string& reply)>;

    // All four must outlive the channel. `startMove` moves the window from the primary press
    // the page has just reported; it runs from the UI queue.
    PageChannel(const PageGate& gate, const BridgeHandler& bridge, UiQueue& ui, ShellContext& shell,
                std::function<void()> startMove);

    // One message from the platform's channel, inside its handler: the address of the document
    // that sent it and its text (empty when it was no text). `keepAnswer` is asked, only for a
    // call that passed the gate, for what answers it later; it keeps what the platform needs
    // beyond the handler.
    void receive(std::string_view documentUrl, std::string_view text,
                 const std::function<Answer()>& keepAnswer) const;

  private:
    const PageGate& gate_;
    const BridgeHandler& bridge_;
    UiQueue& ui_;
    ShellContext& shell_;
    std::function<void()> startMove_;
};

}  // namespace velmora::shell
