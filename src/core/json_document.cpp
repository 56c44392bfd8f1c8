#include "core/json_document.hpp"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/text.hpp"
#include "core/utf8.hpp"

namespace velmora {
namespace {

// The value of a \uXXXX escape at `at` (pointing at the backslash), or -1 if there is none.
long unicodeEscapeAt(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
        return -1;
    }
    long value = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const char c = text[i];
        if (!isAsciiHexDigit(c)) {
            return -1;
        }
        value = value * 16 + (isAsciiDigit(c) ? c - '0' : asciiLower(c) - 'a' + 10);
    }
    return value;
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, the whole of `token`.
bool isJsonNumber(std::string_view token) {
    std::size_t at = 0;
    auto digits = [&] {
        const std::size_t start = at;
        while (at < token.size() && isAsciiDigit(token[at])) {
            ++at;
        }
        return at > start;
    };
    if (at < token.size() && token[at] == '-') {
        ++at;
    }
    if (at < token.size() && token[at] == '0') {
        ++at;
    } else if (!digits()) {
        return false;
    }
    if (at < token.size() && token[at] == '.') {
        ++at;
        if (!digits()) {
            return false;
        }
    }
    if (at < token.size() && (token[at] == 'e' || token[at] == 'E')) {
        ++at;
        if (at < token.size() && (token[at] == '+' || token[at] == '-')) {
            ++at;
        }
        if (!digits()) {
            return false;
        }
    }
    return at == token.size();
}

// Only an exponent or hundreds of digits can take a number beyond a double, so the conversion
// is left to those.
bool fitsADouble(std::string_view number) {
    if (number.size() < 300 && number.find_first_of("eE") == std::string_view::npos) {
        return true;
    }
    double value = 0;
    return std::from_chars(number.data(), number.data() + number.size(), value).ec == std::errc();
}

// A number the parser would refuse because a double cannot hold it: which number of the
// document it is, counted from 0, and where its text stands.
struct OutOfRange {
    std::size_t ordinal;
    std::size_t offset;
    std::size_t length;
};

// What the strict parser is given instead of the text, and what it needs to put back.
struct PreparedText {
    std::string original;  // the text with invalid UTF-8 replaced; out-of-range numbers as written
    std::string text;      // what the parser reads
    std::vector<OutOfRange> outOfRange;
    std::size_t mostValues = 0;  // no document of this text has more values
};

// The strict parser refuses invalid UTF-8, unpaired surrogate escapes and numbers beyond a
// double. A player's nick or a server name with such a slip is still readable text, so the
// first two become U+FFFD. A number beyond a double is well-formed JSON, and one under a key
// that no record has must not cost the whole document; it becomes a plain 0 padded to the same
// length, which the builder knows by its place and takes as written.
PreparedText prepare(std::string_view input) {
    PreparedText prepared;
    prepared.original = toValidUtf8(input);
    const std::string& valid = prepared.original;
    std::string& out = prepared.text;
    out.reserve(valid.size());
    std::size_t numbers = 0;
    bool inString = false;
    std::size_t at = 0;
    while (at < valid.size()) {
        const char c = valid[at];
        if (!inString) {
            if (c == '-' || isAsciiDigit(c)) {
                std::size_t length = valid.find_first_not_of("0123456789+-.eE", at) - at;
                length = std::min(length, valid.size() - at);
                const std::string_view token(valid.data() + at, length);
                if (isJsonNumber(token) && !fitsADouble(token)) {
                    prepared.outOfRange.push_back({numbers, at, length});
                    out += '0';
                    out.append(length - 1, ' ');
                } else {
                    out += token;
                }
                ++numbers;
                ++prepared.mostValues;
                at += length;
                continue;
            }
            inString = c == '"';
            if (c == '"' || c == '[' || c == '{' || c == 't' || c == 'f' || c == 'n') {
                ++prepared.mostValues;
            }
            out += c;
            ++at;
            continue;
        }
        if (c == '"') {
            inString = false;
        } else if (c == '\\') {
            long unit = unicodeEscapeAt(valid, at);
            if (unit >= 0xD800 && unit <= 0xDFFF) {
                long low = unicodeEscapeAt(valid, at + 6);
                if (unit <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
                    out.append(valid, at, 12);
                    at += 12;
                } else {
                    out += "\\ufffd";
                    at += 6;
                }
                continue;
            }
            // Any other escape is two characters as far as string boundaries go.
            out.append(valid, at, std::min<std::size_t>(2, valid.size() - at));
            at += 2;
            continue;
        }
        out += c;
        ++at;
    }
    return prepared;
}

}  // namespace

class JsonDocumentBuilder {
  public:
    using json = nlohmann::json;

    JsonDocumentBuilder(JsonDocument& document, const PreparedText& prepared)
        : nodes_(document.nodes_), texts_(document.texts_), prepared_(prepared) {
        nodes_.reserve(prepared.mostValues);
        // Every text kept is at most as long as the part of the input it came from (escapes
        // only shorten), so this is room for all of them and the buffer never moves.
        texts_.reserve(prepared.text.size());
    }

    bool null() {
        leaf(JsonDocument::Kind::null);
        return true;
    }
    bool boolean(bool value) {
        leaf(JsonDocument::Kind::boolean).boolean = value;
        return true;
    }
    bool number_integer(json::number_integer_t value) {
        if (!restoredNumber()) {
            leaf(JsonDocument::Kind::integer).integer = value;
        }
        return true;
    }
    bool number_unsigned(json::number_unsigned_t value) {
        if (restoredNumber()) {
            return true;
        }
        if (value >
            static_cast<json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
            leaf(JsonDocument::Kind::number).text = keep(std::to_string(value));
        } else {
            leaf(JsonDocument::Kind::integer).integer = static_cast<std::int64_t>(value);
        }
        return true;
    }
    bool number_float(json::number_float_t, const json::string_t& written) {
        if (!restoredNumber()) {
            leaf(JsonDocument::Kind::number).text = keep(written);
        }
        return true;
    }
    bool string(json::string_t& value) {
        leaf(JsonDocument::Kind::string).text = keep(value);
        return true;
    }
    bool binary(json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(JsonDocument::Kind::object); }
    bool key(json::string_t& name) {
        pendingKey_ = keep(name);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(JsonDocument::Kind::array); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
        errorPosition_ = position;
        return false;
    }

    std::size_t errorPosition() const { return errorPosition_; }

  private:
    std::string_view keep(std::string_view text) {
        const std::size_t at = texts_.size();
        texts_.insert(texts_.end(), text.begin(), text.end());
        return {texts_.data() + at, text.size()};
    }
    JsonDocument::Node& leaf(JsonDocument::Kind kind) {
        JsonDocument::Node& node = nodes_.emplace_back();
        node.kind = kind;
        node.key = pendingKey_;
        pendingKey_ = {};
        node.end = nodes_.size();
        return node;
    }
    // Stands in the number as written for the zero that replaced a number beyond a double.
    bool restoredNumber() {
        const std::size_t ordinal = numbers_++;
        const auto& outOfRange = prepared_.outOfRange;
        if (nextOutOfRange_ == outOfRange.size() ||
            outOfRange[nextOutOfRange_].ordinal != ordinal) {
            return false;
        }
        const OutOfRange& number = outOfRange[nextOutOfRange_++];
        leaf(JsonDocument::Kind::number).text =
            keep(std::string_view(prepared_.original).substr(number.offset, number.length));
        return true;
    }
    bool open(JsonDocument::Kind kind) {
        leaf(kind);
        open_.push_back(nodes_.size() - 1);
        return true;
    }
    bool close() {
        nodes_[open_.back()].end = nodes_.size();
        open_.pop_back();
        return true;
    }

    std::vector<JsonDocument::Node>& nodes_;
    std::vector<char>& texts_;
    const PreparedText& prepared_;
    std::vector<std::size_t> open_;
    std::string_view pendingKey_;
    std::size_t numbers_ = 0;
    std::size_t nextOutOfRange_ = 0;
    std::size_t errorPosition_ = 0;
};

Result<JsonDocument> JsonDocument::parse(std::string_view text) {
    const PreparedText prepared = prepare(text);
    JsonDocument document;
    JsonDocumentBuilder builder(document, prepared);
    if (!nlohmann::json::sax_parse(prepared.text, &builder)) {
        return Failure{"некорректный JSON: ошибка разбора около символа " +
                           std::to_string(builder.errorPosition()),
                       ErrorKind::invalidInput};
    }
    return document;
}

}  // namespace velmora
