/*
 * Checks, decodes and repairs UTF-8, and converts file system paths to and from it.
 * utf8SequenceLength is the single judge of what is well formed; codePointAt and toValidUtf8 both
 * build on its answer. Paths take one of two routes, chosen at compile time by whether the
 * system's path characters are plain char.
 */
#include "core/utf8.hpp"

#include <type_traits>

namespace velmora {
namespace {

// A position past the end counts as out of range, which is how a sequence cut short gets refused.
bool inRange(std::string_view text, std::size_t at, unsigned char low, unsigned char high) {
    if (at >= text.size()) {
        return false;
    }
    auto byte = static_cast<unsigned char>(text[at]);
    return byte >= low && byte <= high;
}

}  // namespace

std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
    // Reads without a bounds check, so `at` must be less than text.size(); codePointAt passes the
    // same condition on to its callers.
    auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return 1;
    }
    // The allowed range of the second byte depends on the lead byte; it is what rules out
    // overlong forms, UTF-16 surrogates and code points beyond U+10FFFF.
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            // E0 9F BF would decode to 0x7FF, which fits in two bytes, so the second byte must
            // start at A0. The other three limits likewise keep out D800 and up, values below
            // 0x10000, and values above 0x10FFFF.
            secondLow = 0xA0;
        } else if (lead == 0xED) {
            secondHigh = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            secondLow = 0x90;
        } else if (lead == 0xF4) {
            secondHigh = 0x8F;
        }
    } else {
        // Continuation bytes, C0 and C1, and F5 and above cannot start a sequence.
        return 0;
    }
    if (!inRange(text, at + 1, secondLow, secondHigh)) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!inRange(text, at + i, 0x80, 0xBF)) {
            return 0;
        }
    }
    return length;
}

CodePoint codePointAt(std::string_view text, std::size_t at) {
    const std::size_t length = utf8SequenceLength(text, at);
    if (length == 0) {
        return {0xFFFD, 0};
    }
    // The lead byte keeps the bits below its length marker; each later byte adds six.
    constexpr unsigned char leadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    // The mask is indexed by sequence length. C3 A9 has length 2: 0xC3 & 0x1F is 3, and 3 * 64 +
    // 0x29 gives 0xE9.
    char32_t value = static_cast<unsigned char>(text[at]) & leadMask[length];
    for (std::size_t i = 1; i < length; ++i) {
        value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
    }
    return {value, length};
}

std::string toValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t length = utf8SequenceLength(text, at);
        if (length == 0) {
            out += replacementCharacter;
            // Moves on by one byte only, so a valid character right after a broken one survives:
            // E2 82 followed by "b" gives two replacement characters and "b".
            ++at;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

std::filesystem::path pathFromUtf8(std::string_view text) {
    if constexpr (std::is_same_v<std::filesystem::path::value_type, char>) {
        return std::filesystem::path(std::string(text));
    } else {
        // The repair comes first because converting malformed UTF-8 to a wide path can throw. The
        // u8string then tells path that the bytes are UTF-8.
        std::string valid = toValidUtf8(text);
        return std::filesystem::path(std::u8string(valid.begin(), valid.end()));
    }
}

std::string pathToUtf8(const std::filesystem::path& path) {
    if constexpr (std::is_same_v<std::filesystem::path::value_type, char>) {
        return path.string();
    } else {
        // An unpaired UTF-16 surrogate has no UTF-8 form; such a name cannot come from text.
        try {
            std::u8string text = path.u8string();
            return std::string(text.begin(), text.end());
        } catch (const std::exception&) {
            // The whole path is replaced by one character, not just the part that could not be
            // converted.
            return std::string(replacementCharacter);
        }
    }
}

}  // namespace velmora
