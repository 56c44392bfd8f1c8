/*
 * Works on byte strings: ASCII case folding and comparison, lower-case hexadecimal and Base64. The
 * functions hold no state and leave their input unchanged. Both Base64 directions share one
 * alphabet in which a character's position is its six-bit value, so encoding indexes the table and
 * decoding searches it.
 */
#include "core/text.hpp"

namespace velmora {

std::string asciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        // The char overload is chosen here, so this is no recursion. Bytes outside A to Z, those
        // of UTF-8 sequences included, stay as they are.
        c = asciiLower(c);
    }
    return lower;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string hexLower(std::span<const unsigned char> bytes) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        // High half first: 0xAF gives "af". The byte is unsigned, so the shift yields 0 to 15 and
        // stays inside the table.
        hex += digits[byte >> 4];
        hex += digits[byte & 0xFu];
    }
    return hex;
}

std::string hexLower(std::string_view bytes) {
    return hexLower(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}
namespace {

constexpr std::string_view base64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string base64Encode(std::span<const unsigned char> bytes) {
    constexpr std::string_view alphabet = base64Alphabet;
    std::string out;
    // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t at = 0;
    for (; at + 3 <= bytes.size(); at += 3) {
        unsigned group =
            (unsigned(bytes[at]) << 16) | (unsigned(bytes[at + 1]) << 8) | bytes[at + 2];
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        out += alphabet[(group >> 6) & 63];
        out += alphabet[group & 63];
    }
    std::size_t rest = bytes.size() - at;
    if (rest > 0) {
        // Leftover bytes go to the top of the group with zeros below. A lone 0x4D becomes
        // 0x4D0000, whose first two six-bit values are 19 and 16, so the text is "TQ==".
        unsigned group = unsigned(bytes[at]) << 16;
        if (rest == 2) {
            group |= unsigned(bytes[at + 1]) << 8;
        }
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        out += rest == 2 ? alphabet[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::vector<unsigned char>> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    std::vector<unsigned char> out;
    out.reserve(text.size() / 4 * 3);
    unsigned group = 0;
    // Padding is taken off the end only, so an "=" anywhere else is looked up, not found and
    // refused. Empty text skips the loop and gives an empty vector, not nullopt.
    for (std::size_t at = 0; at < text.size() - padding; ++at) {
        const std::size_t value = base64Alphabet.find(text[at]);
        if (value == std::string_view::npos) {
            return std::nullopt;
        }
        group = (group << 6) | static_cast<unsigned>(value);
        if (at % 4 == 3) {
            out.push_back(static_cast<unsigned char>(group >> 16));
            out.push_back(static_cast<unsigned char>(group >> 8));
            out.push_back(static_cast<unsigned char>(group));
            group = 0;
        }
    }
    // The last group: 2 characters carry one byte and 4 spare bits, 3 carry two bytes and 2
    // spare bits; spare bits that are set mean the text was not made from bytes.
    if (padding == 2) {
        // "TQ==" leaves 19 * 64 + 16 = 0x4D0: the low four bits are clear and the byte is 0x4D.
        // "TR==" leaves 0x4D1 and is refused.
        if ((group & 0xFu) != 0) {
            return std::nullopt;
        }
        out.push_back(static_cast<unsigned char>(group >> 4));
    } else if (padding == 1) {
        if ((group & 0x3u) != 0) {
            return std::nullopt;
        }
        out.push_back(static_cast<unsigned char>(group >> 10));
        out.push_back(static_cast<unsigned char>(group >> 2));
    }
    return out;
}

}  // namespace velmora
