/*
 * Decides in two passes whether a link may be opened. The raw text is checked first, character by
 * character and then for its percent escapes, and only text that passes is parsed and judged by
 * scheme, host and user information. The first rule broken ends the check, and its reason is what
 * the caller gets.
 */
#include "app/link_check.hpp"

#include <cstdint>
#include <string>

#include "core/text.hpp"
#include "core/url.hpp"
#include "core/utf8.hpp"

namespace velmora {
namespace {

// The C0 controls, DEL (0x7F) and the C1 controls; the last are single code points, so they can be
// recognised only after UTF-8 decoding.
bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Characters that render as nothing or as blank space, which can hide what a link really is.
bool isInvisibleSpacing(char32_t c) {
    return c == 0x00A0 || c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 ||
           c == 0x1680 || c == 0x17B4 || c == 0x17B5 || c == 0x180E ||
           (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
           (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0x3164 || c == 0xFEFF || c == 0xFFA0;
}

// The set includes the space, both quotes and the ampersand, so a link with two query parameters,
// such as ?a=1&b=2, is refused.
bool isShellMetacharacter(char32_t c) {
    constexpr std::u32string_view metacharacters = U" `$;|&<>(){}\\'\"!";
    return metacharacters.find(c) != std::u32string_view::npos;
}

// Works on decoded code points, since one forbidden character can span several bytes. A decoded
// length of 0 means invalid UTF-8 and must end the loop, which could not advance otherwise.
Status checkCharacters(std::string_view link) {
    for (std::size_t at = 0; at < link.size();) {
        const CodePoint decoded = codePointAt(link, at);
        if (decoded.length == 0) {
            return Failure{"not valid UTF-8", ErrorKind::invalidInput};
        }
        const char32_t c = decoded.value;
        at += decoded.length;
        if (isControl(c)) {
            return Failure{"holds a control character", ErrorKind::invalidInput};
        }
        if (isInvisibleSpacing(c)) {
            return Failure{"holds invisible spacing", ErrorKind::invalidInput};
        }
        if (isShellMetacharacter(c)) {
            return Failure{"holds a shell metacharacter", ErrorKind::invalidInput};
        }
    }
    for (std::size_t at = link.find('%'); at != std::string_view::npos;
         at = link.find('%', at + 1)) {
        // The length test comes first, so that neither digit is read past the end: in "a%2" the
        // sign is at 1 and 1 + 2 reaches the size 3, so it is refused, while "%2F" passes.
        if (at + 2 >= link.size() || !isAsciiHexDigit(link[at + 1]) ||
            !isAsciiHexDigit(link[at + 2])) {
            return Failure{"holds a malformed percent escape", ErrorKind::invalidInput};
        }
    }
    return {};
}

}  // namespace

Status checkOpenableLink(std::string_view link) {
    if (Status characters = checkCharacters(link); !characters) {
        return characters;
    }
    const std::optional<Url> url = parseUrl(link);
    if (!url) {
        return Failure{"does not parse", ErrorKind::invalidInput};
    }
    if (url->scheme.empty()) {
        return Failure{"has no scheme", ErrorKind::invalidInput};
    }
    // The page opens only the community's web pages; every other scheme starts some program
    // of the system's choosing with text from outside.
    if (url->scheme != "https") {
        return Failure{"scheme " + url->scheme + " is not opened", ErrorKind::invalidInput};
    }
    // A host of "[]" is the brackets of an IPv6 address with nothing between them, so it counts as
    // empty.
    if (!url->hasAuthority || url->host.empty() || url->host == "[]") {
        return Failure{"has no host", ErrorKind::invalidInput};
    }
    if (url->hasUserinfo) {
        return Failure{"holds user information", ErrorKind::invalidInput};
    }
    return {};
}

}  // namespace velmora
