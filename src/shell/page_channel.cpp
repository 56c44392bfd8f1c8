/*
 * Sorts page messages by what the gate makes of them, and sends both a window move and a bridge
 * reply through the same UI queue.
 */
#include "shell/page_channel.hpp"

#include <optional>
#include <utility>

namespace velmora::shell {

PageChannel::PageChannel(const PageGate& gate, const BridgeHandler& bridge, UiQueue& ui,
                         ShellContext& shell, std::function<void()> startMove)
    : gate_(gate), bridge_(bridge), ui_(ui), shell_(shell), startMove_(std::move(startMove)) {}

void PageChannel::receive(std::string_view documentUrl, std::string_view text,
                          const std::function<Answer()>& keepAnswer) const {
    std::optional<PageMessage> message = gate_.read(documentUrl, text);
    if (!message) {
        shell_.log("refused a bridge call from outside the launcher's page");
        return;
    }
    if (message->kind == PageMessage::Kind::drag) {
        ui_.post(startMove_);
        return;
    }
    // keepAnswer runs now, while the platform's handler is still active, not when the reply comes.
    // The callback holds the answer by value, so it stays usable after this method returns.
    bridge_(std::move(message->call), [&ui = ui_, answer = keepAnswer()](std::string reply) {
        ui.post([answer, reply = std::move(reply)] { answer(reply); });
    });
}

}  // namespace velmora::shell
