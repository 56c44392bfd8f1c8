/*
 * Turns a version text into three numbers and compares them in order, major first. Each part is
 * cut out at a dot and read on its own, so one unreadable part becomes 0 without spoiling the
 * others.
 */
#include "community/versions.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "core/text.hpp"

namespace velmora {
namespace {

// Digits are ASCII, so trimming bytes that are not digits trims whole UTF-8 characters too.
std::int64_t partNumber(std::string_view part) {
    std::size_t first = 0;
    while (first < part.size() && !isAsciiDigit(part[first])) {
        ++first;
    }
    std::size_t last = part.size();
    while (last > first && !isAsciiDigit(part[last - 1])) {
        --last;
    }
    std::string_view digits = part.substr(first, last - first);
    // A non-digit left between digits makes the whole part 0: "v15" gives 15, but "0.1" or
    // "5-beta2" gives 0.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isAsciiDigit)) {
        return 0;
    }
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (char c : digits) {
        const int digit = c - '0';
        // Tested before multiplying, since signed overflow is undefined; a number too large stays
        // at the maximum.
        if (value > (largest - digit) / 10) {
            return largest;
        }
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

Version parseVer(std::string_view text) {
    std::array<std::string_view, 3> parts;
    std::size_t count = 0;
    while (count < 2) {
        std::size_t dot = text.find('.');
        if (dot == std::string_view::npos) {
            break;
        }
        parts[count++] = text.substr(0, dot);
        text.remove_prefix(dot + 1);
    }
    parts[count] = text;
    return {partNumber(parts[0]), partNumber(parts[1]), partNumber(parts[2])};
}

bool versionNewer(std::string_view candidate, std::string_view reference) {
    return parseVer(candidate) > parseVer(reference);
}

}  // namespace velmora
