#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The parts of a URI reference by the generic syntax (RFC 3986). Nothing is decoded or
// normalised but the scheme's letter case: the parts are the text as written.
struct Url {
    std::string scheme;  // lower case; empty for a relative reference
    bool hasAuthority = false;
    bool hasUserinfo = false;  // the authority holds an "@": user information before the host
    std::string host;          // an IP literal keeps its brackets
    std::string port;          // decimal digits as written; empty when there is none
    std::string path;
    std::optional<std::string> query;     // without its "?"
    std::optional<std::string> fragment;  // without its "#"

    // The reference written back (RFC 3986, section 5.3); user information is not kept.
    std::string text() const;
};

// The parts of `text`, or nothing when it is no URI reference: a port that is not all digits,
// an IP literal without its closing bracket or with text after it. A colon before any "/",
// "?" or "#" ends a scheme only when what precedes it is one (a letter, then letters, digits,
// "+", "-" or "."), so "C:/Windows" has the scheme "c".
std::optional<Url> parseUrl(std::string_view text);

// `reference` resolved against the absolute `base` (RFC 3986, section 5.2), as a redirect's
// Location is.
Url resolveUrl(const Url& base, const Url& reference);

}  // namespace velmora
