/*
 * Turns the launcher's request and the helper's records into lines of text and back. Each
 * formatter has a parser that accepts what it writes, and both sides share the escaping and
 * word-splitting helpers, so a change to one direction needs the same change in the other. The two
 * parsers differ in strictness: one bad line fails a whole request, while a bad record is only
 * skipped. Output read from the pipe goes through the reader, which rebuilds lines and hands them
 * to the record parser; the progress values it yields are still unchecked until they are clamped
 * against the work list.
 */
#include "steam/workshop/helper_records.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "core/utf8.hpp"

namespace velmora {
namespace {

// Opens the hello record in both directions. It must not contain a space, because parseRecord
// compares it with the text before the first space.
constexpr std::string_view helloWord = "velmora-workshop";

// Keeps a text on one line, since a raw line feed would end the request line or record early. The
// backslash is escaped too, otherwise a text that really holds a backslash followed by n would
// come back as a line feed.
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Reverses escaped(). An unknown escape or a lone backslash at the end yields nothing rather than
// a guess, so the caller rejects the whole line.
std::optional<std::string> unescaped(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\\') {
            out += text[at];
            continue;
        }
        // Steps onto the character after the backslash, and the loop's own increment then moves
        // past it, so an escaped backslash is not taken for the start of another escape.
        if (++at == text.size()) {
            return std::nullopt;
        }
        switch (text[at]) {
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

// The first word of `text` and what follows the one space after it.
std::pair<std::string_view, std::string_view> firstWord(std::string_view text) {
    std::size_t space = text.find(' ');
    if (space == std::string_view::npos) {
        return {text, {}};
    }
    return {text.substr(0, space), text.substr(space + 1)};
}

// Splits at every single space, so a doubled space produces an empty word: "1  2" gives three
// words. Callers that check the count reject such a line. The views point into `text` and are
// valid only as long as it is.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> found;
    while (!text.empty()) {
        auto [word, rest] = firstWord(text);
        found.push_back(word);
        text = rest;
    }
    return found;
}

// Plain decimal digits and nothing else; no sign, unless the type has one and it is a minus.
template <class Number>
std::optional<Number> number(std::string_view text) {
    Number value{};
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    // from_chars stops quietly at the first character it can't use, so "12x" parses as 12 with
    // `stop` short of the end; comparing the two rejects it. A value too large for the type, such
    // as 4294967296 for 32 unsigned bits, sets `error`.
    if (text.empty() || error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return value;
}

// Call names are written without escaping, so this check is what limits them to ASCII letters,
// digits and underscores. It compares ranges directly, so the locale has no influence.
bool isFunctionName(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_')) {
            return false;
        }
    }
    return true;
}

// Reads DONE TOTAL CURRENT PCT. Negative or oversized counts still pass here, because progressOf
// brings them into range later.
std::optional<HelperRecord> progressRecord(std::string_view rest) {
    std::vector<std::string_view> fields = words(rest);
    if (fields.size() != 4) {
        return std::nullopt;
    }
    auto done = number<std::int64_t>(fields[0]);
    auto total = number<std::int64_t>(fields[1]);
    auto pct = number<std::int64_t>(fields[3]);
    std::optional<std::size_t> current;
    // A dash means no current item and leaves `current` empty. Anything else must be a number, so
    // an unreadable index rejects the record instead of passing for a dash.
    if (fields[2] != "-") {
        current = number<std::size_t>(fields[2]);
        if (!current) {
            return std::nullopt;
        }
    }
    if (!done || !total || !pct) {
        return std::nullopt;
    }
    return ProgressRecord{*done, *total, current, *pct};
}

std::optional<HelperRecord> failedRecord(std::string_view rest) {
    // Only the first space separates, so the message keeps its own spaces. A record with a kind
    // and no text is accepted with an empty message.
    auto [name, text] = firstWord(rest);
    std::optional<ErrorKind> kind = errorKindNamed(name);
    std::optional<std::string> message = unescaped(text);
    if (!kind || !message) {
        return std::nullopt;
    }
    return FailedRecord{Failure{std::move(*message), *kind}};
}

// The visitor behind formatRecord, with one overload for each alternative of HelperRecord; a new
// alternative without an overload does not compile. The line feed is left to formatRecord.
struct RecordFormatter {
    std::string operator()(const HelloRecord& hello) const {
        return std::string(helloWord) + " " + std::to_string(hello.version);
    }
    std::string operator()(const CallRecord& call) const { return "call " + call.function; }
    std::string operator()(const ProgressRecord& progress) const {
        return "progress " + std::to_string(progress.done) + " " + std::to_string(progress.total) +
               " " + (progress.current ? std::to_string(*progress.current) : "-") + " " +
               std::to_string(progress.pct);
    }
    std::string operator()(const DoneRecord&) const { return "done"; }
    std::string operator()(const FailedRecord& failed) const {
        return "failed " + std::string(errorKindName(failed.failure.kind)) + " " +
               escaped(failed.failure.message);
    }
    std::string operator()(const RefusedRecord& refused) const {
        return "refused " + std::to_string(refused.item);
    }
    std::string operator()(const LacksDlcRecord& lacks) const {
        return "lacks " + std::to_string(lacks.app);
    }
    std::string operator()(const SubscribedRecord& subscribed) const {
        return "subscribed " + std::to_string(subscribed.item);
    }
};

}  // namespace

// Writes one line per entry, in list order. The order of the items matters, because records refer
// to them by index.
std::string formatRequest(const HelperRequest& request) {
    std::string text = "library " + escaped(pathToUtf8(request.library)) + "\n";
    for (const HelperRequest::Item& item : request.items) {
        text += "item " + std::to_string(item.id) + (item.named ? " named\n" : " unnamed\n");
    }
    for (std::uint32_t app : request.dlc) {
        text += "dlc " + std::to_string(app) + "\n";
    }
    if (!request.workshop.empty()) {
        text += "workshop " + escaped(pathToUtf8(request.workshop)) + "\n";
    }
    for (std::uint64_t id : request.unsubscribe) {
        text += "unsubscribe " + std::to_string(id) + "\n";
    }
    return text;
}

// Takes the request line by line and stops at the first line it doesn't understand, an empty one
// included. Each branch sets `understood` only when its whole line is valid.
Result<HelperRequest> parseRequest(std::string_view text) {
    HelperRequest request;
    bool library = false;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack its line feed: `end` is then npos, substr above takes everything
        // left, and the emptied text ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        auto [word, rest] = firstWord(line);
        bool understood = false;
        // A second library line fails this condition, matches no other branch and is reported as
        // not understood. The workshop line is guarded the same way.
        if (word == "library" && !library) {
            if (std::optional<std::string> path = unescaped(rest); path && !path->empty()) {
                request.library = pathFromUtf8(*path);
                library = understood = true;
            }
        } else if (word == "item") {
            std::vector<std::string_view> fields = words(rest);
            std::optional<std::uint64_t> id =
                fields.size() == 2 ? number<std::uint64_t>(fields[0]) : std::nullopt;
            if (id && (fields[1] == "named" || fields[1] == "unnamed")) {
                request.items.push_back({*id, fields[1] == "named"});
                // Items and unsubscriptions exclude each other. Whichever kind comes second finds
                // the other list filled and fails the request, so the order of the lines doesn't
                // matter.
                understood = request.unsubscribe.empty();
            }
        } else if (word == "unsubscribe") {
            if (std::optional<std::uint64_t> id = number<std::uint64_t>(rest)) {
                request.unsubscribe.push_back(*id);
                understood = request.items.empty();
            }
        } else if (word == "dlc") {
            if (std::optional<std::uint32_t> app = number<std::uint32_t>(rest)) {
                request.dlc.push_back(*app);
                understood = true;
            }
        } else if (word == "workshop" && request.workshop.empty()) {
            if (std::optional<std::string> path = unescaped(rest); path && !path->empty()) {
                request.workshop = pathFromUtf8(*path);
                understood = true;
            }
        }
        if (!understood) {
            return Failure{"строка " + std::to_string(lineNumber) + " запроса непонятна",
                           ErrorKind::invalidInput};
        }
    }
    if (!library) {
        return Failure{"в запросе нет библиотеки", ErrorKind::invalidInput};
    }
    return request;
}

// With two mods, a record of done 5, total 9, index 2 and pct 130 becomes 2 of 2 with no name and
// 100 percent. The record's own total is ignored.
ModProgress progressOf(const ProgressRecord& record, const std::vector<mod>& work) {
    const auto total = static_cast<std::int64_t>(work.size());
    ModProgress progress{true,
                         std::clamp<std::int64_t>(record.done, 0, total),
                         total,
                         {},
                         std::clamp<std::int64_t>(record.pct, 0, 100)};
    if (record.current && *record.current < work.size()) {
        progress.Current = work[*record.current].info.Name;
    }
    return progress;
}

std::string formatRecord(const HelperRecord& record) {
    return std::visit(RecordFormatter{}, record) + "\n";
}

// Picks the record type by the first word, then demands that the rest fits it. The hello version
// is returned as read, without comparing it to helperExchangeVersion.
std::optional<HelperRecord> parseRecord(std::string_view line) {
    auto [word, rest] = firstWord(line);
    if (word == helloWord) {
        if (std::optional<int> version = number<int>(rest)) {
            return HelloRecord{*version};
        }
    } else if (word == "call") {
        if (isFunctionName(rest)) {
            return CallRecord{std::string(rest)};
        }
    } else if (word == "progress") {
        return progressRecord(rest);
    } else if (word == "done") {
        // Compares the whole line, so "done" followed by a space or more text is no record.
        if (line == "done") {
            return DoneRecord{};
        }
    } else if (word == "failed") {
        return failedRecord(rest);
    } else if (word == "refused") {
        if (std::optional<std::size_t> item = number<std::size_t>(rest)) {
            return RefusedRecord{*item};
        }
    } else if (word == "lacks") {
        if (std::optional<std::uint32_t> app = number<std::uint32_t>(rest)) {
            return LacksDlcRecord{*app};
        }
    } else if (word == "subscribed") {
        if (std::optional<std::size_t> item = number<std::size_t>(rest)) {
            return SubscribedRecord{*item};
        }
    }
    return std::nullopt;
}

// Keeps an unfinished line in `line_` between calls: "do" returns nothing, and a following "ne\n"
// completes a DoneRecord. A last line that never gets its line feed is never returned.
std::vector<HelperRecord> HelperRecordReader::feed(std::string_view bytes) {
    std::vector<HelperRecord> records;
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        std::string_view piece = bytes.substr(0, end);
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        // The size is checked before appending, so `line_` never grows past the limit. Once a line
        // is overlong, its later pieces are discarded as well, or its tail could be parsed as a
        // record.
        if (!overlong_ && line_.size() + piece.size() <= maxRecordLength) {
            line_ += piece;
        } else {
            overlong_ = true;
            line_.clear();
        }
        if (end == std::string_view::npos) {
            break;
        }
        if (!overlong_) {
            if (std::optional<HelperRecord> record = parseRecord(line_)) {
                records.push_back(std::move(*record));
            }
        }
        // The line feed ends the overlong state too, so the next line is read normally.
        line_.clear();
        overlong_ = false;
    }
    return records;
}

}  // namespace velmora
