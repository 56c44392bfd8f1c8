/*
 * Splits a URI reference into its parts, resolves one reference against another and writes the
 * parts back as text. parseUrl cuts pieces off a shrinking view, scheme first, then fragment,
 * query and authority, and what remains is the path. resolveUrl works on parsed parts alone and
 * takes each from the reference or the base, cleaning dot segments out of the path whenever the
 * reference brings one. An absent query or fragment is kept apart from an empty one throughout.
 */
#include "core/url.hpp"

#include <algorithm>

#include "core/text.hpp"

namespace velmora {
namespace {

bool isScheme(std::string_view text) {
    return !text.empty() && isAsciiLetter(text.front()) &&
           std::all_of(text.begin(), text.end(), [](char c) {
               return isAsciiLetter(c) || isAsciiDigit(c) || c == '+' || c == '-' || c == '.';
           });
}

// Splits "[userinfo@]host[:port]" into `url`; false when it does not parse.
bool parseAuthority(std::string_view authority, Url& url) {
    url.hasAuthority = true;
    // The last "@" ends the user information, so "a@b@h" has the host "h". It is removed before
    // the search for a port because it may hold colons itself.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        url.hasUserinfo = true;
        authority.remove_prefix(at + 1);
    }
    std::string_view port;
    // A bracketed literal has colons of its own, so the port is looked for only after the "]":
    // "[::1]:80" gives the host "[::1]" and the port "80".
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        url.host = authority.substr(0, close + 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty() && after.front() != ':') {
            return false;
        }
        port = after.empty() ? after : after.substr(1);
    } else {
        // The first colon splits, so "h:1:2" leaves the port "1:2", which the digit check below
        // refuses. Without a colon, substr(0, npos) takes the whole authority as host.
        const std::size_t colon = authority.find(':');
        url.host = authority.substr(0, colon);
        port = colon == std::string_view::npos ? std::string_view() : authority.substr(colon + 1);
    }
    url.port = port;
    // An empty port passes, whether the colon is missing or nothing follows it.
    return std::all_of(port.begin(), port.end(), isAsciiDigit);
}

// Section 5.2.4: removes "." and ".." segments.
std::string removeDotSegments(std::string_view input) {
    std::string output;
    // Each round either shortens the input or, for a final "/.", "/.." or dot segment, turns it
    // into "/" or nothing, so the loop ends. For "/a/b/../c" the output grows to "/a/b", then
    // "/../c" becomes "/c" and the output falls back to "/a", giving "/a/c".
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./") || input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            const std::size_t last = output.rfind('/');
            // With no folder left to remove the output just becomes empty, so extra ".." segments
            // cannot climb above the root: "/../x" gives "/x".
            output.erase(last == std::string::npos ? 0 : last);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            // The search starts at 1 to step over the segment's own leading slash. The next slash
            // stays in the input, where the tests above need it.
            const std::size_t next = input.find('/', 1);
            output += input.substr(0, next);
            input = next == std::string_view::npos ? std::string_view() : input.substr(next);
        }
    }
    return output;
}

// Section 5.2.3: the reference's path appended to the base's folder.
std::string mergePaths(const Url& base, const std::string& path) {
    if (base.hasAuthority && base.path.empty()) {
        return "/" + path;
    }
    const std::size_t slash = base.path.rfind('/');
    // Everything after the base's last slash is replaced: "/a/b" with "c" gives "/a/c".
    return (slash == std::string::npos ? std::string() : base.path.substr(0, slash + 1)) + path;
}

}  // namespace

std::optional<Url> parseUrl(std::string_view text) {
    Url url;
    const std::size_t colon = text.find(':');
    // Without any "/", "?" or "#" the search gives npos, which is larger than every real position,
    // so the test still holds. In "a/b:c" the slash comes first, and the colon stays in the path.
    if (colon != std::string_view::npos && colon < text.find_first_of("/?#") &&
        isScheme(text.substr(0, colon))) {
        url.scheme = asciiLower(text.substr(0, colon));
        text.remove_prefix(colon + 1);
    }
    // The fragment goes before the query because it may hold a "?": "a#b?c" has the fragment "b?c"
    // and no query.
    if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) {
        url.fragment = std::string(text.substr(hash + 1));
        text = text.substr(0, hash);
    }
    if (const std::size_t question = text.find('?'); question != std::string_view::npos) {
        url.query = std::string(text.substr(question + 1));
        text = text.substr(0, question);
    }
    if (text.starts_with("//")) {
        // Query and fragment are already gone, so only a slash can end the authority here, and a
        // slash inside a query cannot be mistaken for it.
        const std::size_t end = text.find('/', 2);
        if (!parseAuthority(text.substr(2, end == std::string_view::npos ? end : end - 2), url)) {
            return std::nullopt;
        }
        text = end == std::string_view::npos ? std::string_view() : text.substr(end);
    }
    url.path = text;
    return url;
}

Url resolveUrl(const Url& base, const Url& reference) {
    Url target;
    if (!reference.scheme.empty()) {
        target = reference;
        target.path = removeDotSegments(reference.path);
        return target;
    }
    target.scheme = base.scheme;
    if (reference.hasAuthority) {
        target.hasAuthority = true;
        target.hasUserinfo = reference.hasUserinfo;
        target.host = reference.host;
        target.port = reference.port;
        target.path = removeDotSegments(reference.path);
        target.query = reference.query;
    } else {
        target.hasAuthority = base.hasAuthority;
        target.host = base.host;
        target.port = base.port;
        if (reference.path.empty()) {
            target.path = base.path;
            // Only a reference without a path can inherit the base's query: "?x" replaces it,
            // while an empty reference or a bare "#f" keeps it.
            target.query = reference.query ? reference.query : base.query;
        } else {
            target.path = removeDotSegments(reference.path.starts_with('/')
                                                ? reference.path
                                                : mergePaths(base, reference.path));
            target.query = reference.query;
        }
    }
    // The base's fragment is never inherited, even when the reference is empty.
    target.fragment = reference.fragment;
    return target;
}

std::string Url::text() const {
    std::string out;
    if (!scheme.empty()) {
        out += scheme + ":";
    }
    if (hasAuthority) {
        out += "//" + host;
        if (!port.empty()) {
            out += ":" + port;
        }
    }
    out += path;
    // Tests presence, not content: a query that is present but empty still writes its "?".
    if (query) {
        out += "?" + *query;
    }
    if (fragment) {
        out += "#" + *fragment;
    }
    return out;
}

}  // namespace velmora
