/*
 * Makes foreign text fit for a terminal and measures it for alignment. Both functions walk the
 * UTF-8 one sequence at a time.
 */
#include "terminal_text.hpp"

#include <algorithm>

#include "core/utf8.hpp"

namespace velmora::cli {
namespace {

bool rewritesTheScreen(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const CodePoint c = codePointAt(text, at);
        // A length of 0 marks bytes that do not decode.
        if (c.length == 0 || rewritesTheScreen(c.value)) {
            out += replacementCharacter;
        } else {
            out.append(text, at, c.length);
        }
        // Moves on at least one byte, so invalid input cannot stall the loop.
        at += std::max<std::size_t>(c.length, 1);
    }
    return out;
}

std::size_t displayWidth(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t at = 0; at < text.size(); ++width) {
        at += std::max<std::size_t>(1, utf8SequenceLength(text, at));
    }
    return width;
}

}  // namespace velmora::cli
