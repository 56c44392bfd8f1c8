/*
 * Builds JSON text by appending to one string, with a single flag in place of a stack of open
 * containers. Values, keys and opening brackets pass through beforeValue, which writes a comma
 * when the flag asks for one; openers and key clear the flag, closers set it. Nesting is left to
 * the caller, who must balance begin and end calls and write a key before each value in an object.
 */
#include "core/json_writer.hpp"

#include <array>

#include "core/utf8.hpp"

namespace velmora {
namespace {

constexpr std::array<char, 16> hexDigits{'0', '1', '2', '3', '4', '5', '6', '7',
                                         '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};

void appendUnicodeEscape(std::string& out, unsigned codePoint) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += hexDigits[(codePoint >> shift) & 0xFu];
    }
}

}  // namespace

void JsonWriter::beforeValue() {
    if (needComma_) {
        out_ += ',';
    }
    needComma_ = true;
}

void JsonWriter::beginObject() {
    beforeValue();
    out_ += '{';
    needComma_ = false;
}

void JsonWriter::endObject() {
    out_ += '}';
    // A closed container is a finished value of its parent even when it is empty: in [{},{}] the
    // second object needs its comma.
    needComma_ = true;
}

void JsonWriter::beginArray() {
    beforeValue();
    out_ += '[';
    needComma_ = false;
}

void JsonWriter::endArray() {
    out_ += ']';
    needComma_ = true;
}

void JsonWriter::key(std::string_view name) {
    beforeValue();
    quoted(name);
    out_ += ':';
    // The value after the colon calls beforeValue too and must not get a comma there.
    needComma_ = false;
}

void JsonWriter::string(std::string_view text) {
    beforeValue();
    quoted(text);
}

void JsonWriter::integer(std::int64_t value) {
    beforeValue();
    out_ += std::to_string(value);
}

void JsonWriter::number(std::string_view written) {
    beforeValue();
    out_ += written;
}

void JsonWriter::flag(bool value) {
    beforeValue();
    out_ += value ? "true" : "false";
}

void JsonWriter::null() {
    beforeValue();
    out_ += "null";
}

void JsonWriter::quoted(std::string_view text) {
    out_ += '"';
    std::size_t at = 0;
    while (at < text.size()) {
        auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80) {
            std::size_t length = utf8SequenceLength(text, at);
            std::string_view sequence = text.substr(at, length);
            if (length == 0) {
                appendUnicodeEscape(out_, 0xFFFD);
                // Consumes just the bad byte, so the next one is tried afresh as the start of a
                // sequence.
                length = 1;
            } else if (sequence == "\xE2\x80\xA8") {
                appendUnicodeEscape(out_, 0x2028);
            } else if (sequence == "\xE2\x80\xA9") {
                appendUnicodeEscape(out_, 0x2029);
            } else {
                out_ += sequence;
            }
            at += length;
            continue;
        }
        switch (byte) {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '\t':
                out_ += "\\t";
                break;
            case '<':
            case '>':
            case '&':
                appendUnicodeEscape(out_, byte);
                break;
            default:
                if (byte < 0x20) {
                    appendUnicodeEscape(out_, byte);
                } else {
                    out_ += static_cast<char>(byte);
                }
        }
        ++at;
    }
    out_ += '"';
}

void writeValue(JsonWriter& writer, const std::string& text) {
    writer.string(text);
}

void writeValue(JsonWriter& writer, std::int64_t value) {
    writer.integer(value);
}

// A bool matches here exactly; without this overload it would widen to the integer one and come
// out as 0 or 1.
void writeValue(JsonWriter& writer, bool value) {
    writer.flag(value);
}

}  // namespace velmora
