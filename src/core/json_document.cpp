#include "core/json_document.hpp"

#include <limits>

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
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        if (!isAsciiHexDigit(text[i])) {
            return -1;
        }
    }
    return std::stol(std::string(text.substr(at + 2, 4)), nullptr, 16);
}

// The strict parser refuses invalid UTF-8 and unpaired surrogate escapes; a player's nick or a
// server name with such a slip is still readable text, so both become U+FFFD first.
std::string replaceInvalidText(std::string_view text) {
    std::string valid = toValidUtf8(text);
    std::string out;
    out.reserve(valid.size());
    bool inString = false;
    std::size_t at = 0;
    while (at < valid.size()) {
        char c = valid[at];
        if (!inString) {
            inString = c == '"';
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
    return out;
}

}  // namespace

class JsonDocumentBuilder {
  public:
    using json = nlohmann::json;

    explicit JsonDocumentBuilder(JsonDocument& document) : nodes_(document.nodes_) {}

    bool null() {
        leaf(JsonDocument::Kind::null);
        return true;
    }
    bool boolean(bool value) {
        leaf(JsonDocument::Kind::boolean).boolean = value;
        return true;
    }
    bool number_integer(json::number_integer_t value) {
        leaf(JsonDocument::Kind::integer).integer = value;
        return true;
    }
    bool number_unsigned(json::number_unsigned_t value) {
        if (value >
            static_cast<json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
            leaf(JsonDocument::Kind::number).text = std::to_string(value);
        } else {
            leaf(JsonDocument::Kind::integer).integer = static_cast<std::int64_t>(value);
        }
        return true;
    }
    bool number_float(json::number_float_t, const json::string_t& written) {
        leaf(JsonDocument::Kind::number).text = written;
        return true;
    }
    bool string(json::string_t& value) {
        leaf(JsonDocument::Kind::string).text = std::move(value);
        return true;
    }
    bool binary(json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(JsonDocument::Kind::object); }
    bool key(json::string_t& name) {
        pendingKey_ = std::move(name);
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
    JsonDocument::Node& leaf(JsonDocument::Kind kind) {
        JsonDocument::Node& node = nodes_.emplace_back();
        node.kind = kind;
        node.key = std::move(pendingKey_);
        pendingKey_.clear();
        node.end = nodes_.size();
        return node;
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
    std::vector<std::size_t> open_;
    std::string pendingKey_;
    std::size_t errorPosition_ = 0;
};

Result<JsonDocument> JsonDocument::parse(std::string_view text) {
    std::string usable = replaceInvalidText(text);
    JsonDocument document;
    JsonDocumentBuilder builder(document);
    if (!nlohmann::json::sax_parse(usable, &builder)) {
        return Failure{"некорректный JSON: ошибка разбора около символа " +
                       std::to_string(builder.errorPosition())};
    }
    return document;
}

}  // namespace velmora
