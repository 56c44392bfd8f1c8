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

// The code point of the well-formed sequence of `length` bytes at `at`, as utf8SequenceLength
// measured it.
char32_t utf8CodePoint(std::string_view text, std::size_t at, std::size_t length);

// The text with every byte that starts no well-formed sequence replaced by U+FFFD.
std::string toValidUtf8(std::string_view text);

// Paths from and to UTF-8 text, the same on every system: a narrow path on Windows would go
// through the ANSI code page. On Linux the bytes pass unchanged; on Windows, where a path is
// UTF-16, bytes that are not UTF-8 become U+FFFD instead of an exception.
std::filesystem::path pathFromUtf8(std::string_view text);
std::string pathToUtf8(const std::filesystem::path& path);

}  // namespace velmora
