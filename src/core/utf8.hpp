#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed UTF-8 sequence that starts at `at`, or 0 when the byte there does
// not start one (stray continuation byte, overlong form, surrogate, beyond U+10FFFF, or cut
// short). Each byte that starts no sequence stands for one replacement character.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

struct CodePoint {
    char32_t value = 0;
    // Bytes of the sequence; 0 when no well-formed sequence starts there, and then `value` is
    // U+FFFD.
    std::size_t length = 0;
};

// The character whose UTF-8 sequence starts at `at`.
CodePoint codePointAt(std::string_view text, std::size_t at);

// Unicode's White_Space property: ASCII's blanks and line ends, and the other spaces and
// separators.
constexpr bool isUnicodeWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The text with every byte that starts no well-formed sequence replaced by U+FFFD.
std::string toValidUtf8(std::string_view text);

// Paths from and to UTF-8 text, the same on every system: a narrow path on Windows would go
// through the ANSI code page. On Linux the bytes pass unchanged; on Windows, where a path is
// UTF-16, bytes that are not UTF-8 become U+FFFD instead of an exception.
std::filesystem::path pathFromUtf8(std::string_view text);
std::string pathToUtf8(const std::filesystem::path& path);

}  // namespace velmora
