#pragma once

#include <cstddef>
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

// The text with every byte that starts no well-formed sequence replaced by U+FFFD.
std::string toValidUtf8(std::string_view text);

}  // namespace velmora
