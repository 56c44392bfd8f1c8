/*
 * Walks a comma-separated field once and sorts each tag by its form: a fixed word sets a flag, a
 * prefixed number gives the queue, a clock reading gives the time of day. Tags that fit none of
 * these are skipped. For the queue and the time, the first accepted tag wins.
 */
#include "community/a2s/server_keywords.hpp"

#include <optional>

#include "core/text.hpp"

namespace velmora {
namespace {

constexpr std::string_view queuePrefix = "lqs";
// More digits than any queue has; it keeps the number inside 64 bits.
constexpr std::size_t maxQueueDigits = 9;

std::string_view trimmedSpaces(std::string_view tag) {
    while (!tag.empty() && tag.front() == ' ') {
        tag.remove_prefix(1);
    }
    while (!tag.empty() && tag.back() == ' ') {
        tag.remove_suffix(1);
    }
    return tag;
}

bool allDigits(std::string_view text) {
    for (char c : text) {
        if (!isAsciiDigit(c)) {
            return false;
        }
    }
    return !text.empty();
}

// Does no checks of its own: callers pass digits only, at most nine of them, so the value cannot
// overflow.
std::int64_t number(std::string_view digits) {
    std::int64_t value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

// "lqs12" gives 12 and "LQS0" gives 0, while "lqs" alone and "lqs1a" give nothing. Zero is thus a
// real queue, distinct from no queue tag.
std::optional<std::int64_t> queueOf(std::string_view tag) {
    if (tag.size() <= queuePrefix.size() ||
        !equalsIgnoringAsciiCase(tag.substr(0, queuePrefix.size()), queuePrefix)) {
        return std::nullopt;
    }
    const std::string_view digits = tag.substr(queuePrefix.size());
    if (digits.size() > maxQueueDigits || !allDigits(digits)) {
        return std::nullopt;
    }
    return number(digits);
}

// "H:MM" or "HH:MM" on a 24-hour clock, written back as "HH:MM".
std::optional<std::string> timeOf(std::string_view tag) {
    const std::size_t colon = tag.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view hours = tag.substr(0, colon);
    const std::string_view minutes = tag.substr(colon + 1);
    // "7:05" becomes "07:05"; "24:00" and "7:5" are refused. The digit check also rejects a second
    // colon.
    if (hours.empty() || hours.size() > 2 || minutes.size() != 2 || !allDigits(hours) ||
        !allDigits(minutes) || number(hours) > 23 || number(minutes) > 59) {
        return std::nullopt;
    }
    std::string time = hours.size() == 1 ? "0" + std::string(hours) : std::string(hours);
    return time + ":" + std::string(minutes);
}

}  // namespace

ServerKeywords readServerKeywords(std::string_view field, bool mayBeCut) {
    ServerKeywords keywords;
    bool queueSeen = false;
    while (true) {
        const std::size_t comma = field.find(',');
        const bool last = comma == std::string_view::npos;
        const std::string_view tag = trimmedSpaces(field.substr(0, comma));

        if (equalsIgnoringAsciiCase(tag, "no3rd")) {
            keywords.firstPersonOnly = true;
        } else if (equalsIgnoringAsciiCase(tag, "battleye")) {
            keywords.battlEye = true;
        } else if (const std::optional<std::int64_t> queue = queueOf(tag)) {
            // A cut can turn "lqs12" into "lqs1", which still reads as a queue, so the last tag of
            // a possibly cut field is not believed. The other tags need no such care: "no3r"
            // matches nothing, and "12:3" lacks a minute digit.
            if (!queueSeen && !(last && mayBeCut)) {
                keywords.queue = *queue;
                queueSeen = true;
            }
        } else if (const std::optional<std::string> time = timeOf(tag)) {
            if (keywords.timeOfDay.empty()) {
                keywords.timeOfDay = *time;
            }
        }

        if (last) {
            return keywords;
        }
        // After a trailing comma the field is empty and gives one more tag, which matches nothing
        // and ends the loop. In "lqs5," the queue is therefore not the last tag and counts even
        // when the field may be cut.
        field.remove_prefix(comma + 1);
    }
}

}  // namespace velmora
