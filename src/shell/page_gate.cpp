/*
 * Decides by origin and secret token whether a message comes from the launcher's page. The token
 * is random bytes in hex; the gate keeps it beside the origin and strips it from an accepted
 * message, leaving the drag word or a call.
 */
#include "shell/page_gate.hpp"

#include <array>

#include "core/text.hpp"
#include "platform/random_bytes.hpp"

namespace velmora::shell {

bool sameSecret(std::string_view a, std::string_view b) {
    // The length of the token is no secret; its digits are.
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // XOR leaves a bit set where two characters differ and OR keeps it, so the loop runs to
        // the end wherever the mismatch is.
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

Result<std::string> newBridgeToken() {
    std::array<unsigned char, 32> bytes{};
    Status filled = platform::fillRandomBytes(bytes);
    if (!filled) {
        return Failure{"no random source for the bridge token: " + filled.error(),
                       filled.failure().kind};
    }
    return hexLower(bytes);
}

PageGate::PageGate(std::string origin, std::string token)
    : origin_(std::move(origin)), token_(std::move(token)) {}

bool PageGate::isOwnPage(std::string_view url) const {
    // The slash keeps out hosts that merely start like ours ("velmora://app.example").
    return url.size() > origin_.size() && url.starts_with(origin_) && url[origin_.size()] == '/';
}

bool PageGate::mayNavigate(std::string_view url) const {
    return isOwnPage(url) || url == "about:blank" || url == "about:srcdoc";
}

std::optional<PageMessage> PageGate::read(std::string_view documentUrl,
                                          std::string_view text) const {
    if (!isOwnPage(documentUrl) || text.size() < token_.size() ||
        !sameSecret(text.substr(0, token_.size()), token_)) {
        return std::nullopt;
    }
    std::string_view rest = text.substr(token_.size());
    // Only an exact match is a drag; other text, even empty, goes on as a call.
    if (rest == dragMessage) {
        return PageMessage{PageMessage::Kind::drag, {}};
    }
    return PageMessage{PageMessage::Kind::call, std::string(rest)};
}

}  // namespace velmora::shell
