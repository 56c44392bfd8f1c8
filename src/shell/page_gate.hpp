#pragma once

// The security gate both window shells share: which documents are the launcher's own page,
// where that page may navigate, and which messages from it reach the bridge.

#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace velmora::shell {

// Equal text, compared in a time that does not depend on where the two differ.
bool sameSecret(std::string_view a, std::string_view b);

// A fresh bridge token for this launch: 64 lower-case hex digits from the system's random
// source, so it can stand in a script's string literal as it is.
Result<std::string> newBridgeToken();

// What the launcher's page asked for through the bridge channel.
struct PageMessage {
    enum class Kind { call, drag };
    Kind kind = Kind::call;
    std::string call;  // the bridge message `{"id","method","args"}` of a call
};

// The text the injected script posts for a drag, after the token.
inline constexpr std::string_view dragMessage = "drag";

class PageGate {
  public:
    // `origin` is the page's scheme and host without a trailing slash, e.g. "velmora://app".
    PageGate(std::string origin, std::string token);

    const std::string& origin() const { return origin_; }
    const std::string& token() const { return token_; }
    // The start page under the origin.
    std::string startPage() const { return origin_ + "/index.html"; }

    // Whether `url` is a document of the launcher's own page.
    bool isOwnPage(std::string_view url) const;
    // Whether the page or a frame of it may load `url`: its own documents, and the empty
    // documents a page writes itself (about:blank, about:srcdoc). Links leave by OpenURL.
    bool mayNavigate(std::string_view url) const;
    // The message of the launcher's page, or nothing when `documentUrl` is not the page or the
    // text does not start with the token. The channel alone proves nothing: a frame of another
    // origin may reach it, but only the page's injected script knows the token.
    std::optional<PageMessage> read(std::string_view documentUrl, std::string_view text) const;

  private:
    std::string origin_;
    std::string token_;
};

}  // namespace velmora::shell
