#include "steam/vdf_patterns.hpp"

#include "core/text.hpp"

namespace velmora {
namespace {

constexpr std::string_view::size_type none = std::string_view::npos;

constexpr bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::size_t skipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() && isSpace(text[at])) {
        ++at;
    }
    return at;
}

// Each matcher below tries its candidate starts from left to right. Every element of the three
// expressions can match in one way only (a greedy run is always followed by a character it
// cannot hold), so a candidate needs no backtracking, and a failed candidate reads only the
// run it failed in, which no later candidate can start within except at one quote that fails
// on its next character. A value or body that finds no closing character ends the search: no
// later candidate can find one either.

// A quoted value expected at `at`: `[^"]*` between two quotes.
struct Quoted {
    enum class Outcome {
        found,
        noOpening,  // no quote at `at`
        noClosing   // no quote anywhere after the opening one
    } outcome;
    std::string_view value;
    std::size_t end = 0;  // just past the closing quote
};
Quoted quotedValue(std::string_view text, std::size_t at) {
    if (at >= text.size() || text[at] != '"') {
        return {Quoted::Outcome::noOpening, {}};
    }
    std::size_t close = text.find('"', at + 1);
    if (close == none) {
        return {Quoted::Outcome::noClosing, {}};
    }
    return {Quoted::Outcome::found, text.substr(at + 1, close - at - 1), close + 1};
}

// A quoted value with escapes expected at `at`: `(?:[^"\\]|\\.)*` between two quotes. A
// backslash always takes the character after it, so the value ends at the first quote that no
// backslash took.
Quoted escapedValue(std::string_view text, std::size_t at) {
    if (at >= text.size() || text[at] != '"') {
        return {Quoted::Outcome::noOpening, {}};
    }
    std::size_t close = at + 1;
    while (close < text.size() && text[close] != '"') {
        close += text[close] == '\\' ? 2u : 1u;
    }
    if (close >= text.size()) {
        return {Quoted::Outcome::noClosing, {}};
    }
    return {Quoted::Outcome::found, text.substr(at + 1, close - at - 1), close + 1};
}

}  // namespace

std::vector<std::string_view> LibraryPathPattern::findAll(std::string_view text) const {
    constexpr std::string_view key = "\"path\"";
    std::vector<std::string_view> values;
    std::size_t at = 0;
    while ((at = text.find(key, at)) != none) {
        std::size_t afterKey = at + key.size();
        std::size_t valueStart = skipSpace(text, afterKey);
        // A value without its closing quote ends the search: a later candidate's value opens
        // after white space, so no backslash can take its opening quote, and this one would
        // have ended there.
        Quoted quoted = escapedValue(text, valueStart);
        if (quoted.outcome == Quoted::Outcome::noClosing) {
            break;
        }
        if (valueStart == afterKey || quoted.outcome == Quoted::Outcome::noOpening ||
            quoted.value.empty()) {
            ++at;
            continue;
        }
        values.push_back(quoted.value);
        at = quoted.end;
    }
    return values;
}

std::vector<AccountBlock> AccountBlockPattern::findAll(std::string_view text) const {
    constexpr std::string_view prefix = "\"7656";
    std::vector<AccountBlock> blocks;
    std::size_t at = 0;
    while ((at = text.find(prefix, at)) != none) {
        std::size_t digitsEnd = at + prefix.size();
        while (digitsEnd < text.size() && isAsciiDigit(text[digitsEnd])) {
            ++digitsEnd;
        }
        std::size_t idLength = digitsEnd - (at + 1);
        if (idLength < 14 || digitsEnd >= text.size() || text[digitsEnd] != '"') {
            ++at;
            continue;
        }
        std::size_t open = skipSpace(text, digitsEnd + 1);
        if (open >= text.size() || text[open] != '{') {
            ++at;
            continue;
        }
        std::size_t close = text.find('}', open + 1);
        if (close == none) {
            break;
        }
        blocks.push_back({text.substr(at + 1, idLength), text.substr(open + 1, close - open - 1)});
        at = close + 1;
    }
    return blocks;
}

std::string vdfUnescape(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size() &&
            (value[i + 1] == '\\' || value[i + 1] == '"')) {
            ++i;
        }
        text += value[i];
    }
    return text;
}

std::string vdfField(std::string_view body, std::string_view key) {
    std::string quotedKey(1, '"');
    quotedKey.append(key).push_back('"');
    std::size_t at = 0;
    while ((at = body.find(quotedKey, at)) != none) {
        Quoted quoted = quotedValue(body, skipSpace(body, at + quotedKey.size()));
        if (quoted.outcome == Quoted::Outcome::found) {
            return std::string(quoted.value);
        }
        if (quoted.outcome == Quoted::Outcome::noClosing) {
            break;
        }
        ++at;
    }
    return {};
}

}  // namespace velmora
