#include "app/link_check.hpp"

#include <array>
#include <cstdint>
#include <string>

#include "core/utf8.hpp"

namespace velmora {
namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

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

bool isShellMetacharacter(char32_t c) {
    constexpr std::u32string_view metacharacters = U" `$;|&<>(){}\\'\"!";
    return metacharacters.find(c) != std::u32string_view::npos;
}

// The code point of a well-formed sequence of `length` bytes.
char32_t codePointAt(std::string_view text, std::size_t at, std::size_t length) {
    constexpr std::array<unsigned, 5> leadMask{0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = static_cast<unsigned char>(text[at]) & leadMask[length];
    for (std::size_t i = 1; i < length; ++i) {
        c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
    }
    return c;
}

Status checkCharacters(std::string_view link) {
    for (std::size_t at = 0; at < link.size();) {
        std::size_t length = utf8SequenceLength(link, at);
        if (length == 0) {
            return Failure{"not valid UTF-8"};
        }
        char32_t c = codePointAt(link, at, length);
        at += length;
        if (isControl(c)) {
            return Failure{"holds a control character"};
        }
        if (isInvisibleSpacing(c)) {
            return Failure{"holds invisible spacing"};
        }
        if (isShellMetacharacter(c)) {
            return Failure{"holds a shell metacharacter"};
        }
    }
    for (std::size_t at = link.find('%'); at != std::string_view::npos;
         at = link.find('%', at + 1)) {
        if (at + 2 >= link.size() || !isHexDigit(link[at + 1]) || !isHexDigit(link[at + 2])) {
            return Failure{"holds a malformed percent escape"};
        }
    }
    return {};
}

// The host of `//authority...` after an http(s) scheme, without user information and port.
Status checkHost(std::string_view rest) {
    if (rest.substr(0, 2) != "//") {
        return Failure{"has no host"};
    }
    std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
        std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return Failure{"does not parse: unclosed IPv6 address"};
        }
        host = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty() && after.front() != ':') {
            return Failure{"does not parse: text after the IPv6 address"};
        }
        port = after.empty() ? after : after.substr(1);
    } else if (std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    for (char c : port) {
        if (!isAsciiDigit(c)) {
            return Failure{"does not parse: port is not a number"};
        }
    }
    if (host.empty() || host == "[]") {
        return Failure{"has no host"};
    }
    return {};
}

}  // namespace

Status checkOpenableLink(std::string_view link) {
    if (Status characters = checkCharacters(link); !characters) {
        return characters;
    }
    std::size_t colon = link.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAsciiLetter(link[0])) {
        return Failure{"has no scheme"};
    }
    std::string_view schemeText = link.substr(0, colon);
    for (char c : schemeText) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') {
            return Failure{"has no scheme"};
        }
    }
    std::string scheme = lowerAscii(schemeText);
    constexpr std::array<std::string_view, 4> refused{"javascript", "data", "file", "ftp"};
    for (std::string_view name : refused) {
        if (scheme == name) {
            return Failure{"scheme " + scheme + " is not opened"};
        }
    }
    if (scheme == "http" || scheme == "https") {
        return checkHost(link.substr(colon + 1));
    }
    return {};
}

}  // namespace velmora
