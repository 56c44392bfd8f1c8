#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// ASCII-only character rules. Locale-dependent <cctype> is never used on outside input: a
// file or a peer must read the same on every machine.
constexpr bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool isAsciiHexDigit(char c) {
    return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
constexpr char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

std::string asciiLower(std::string_view text);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Lower-case hexadecimal, two digits per byte.
std::string hexLower(std::span<const unsigned char> bytes);
std::string hexLower(std::string_view bytes);

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string base64Encode(std::span<const unsigned char> bytes);
// The bytes of standard Base64 text with its padding; nothing for anything else (another
// alphabet, white space, missing or misplaced padding, bits left over).
std::optional<std::vector<unsigned char>> base64Decode(std::string_view text);

}  // namespace velmora
