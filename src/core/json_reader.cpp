/*
 * Reads single nodes into strings, integers and flags, and records whatever does not fit. The
 * header's templates walk lists and records and keep the context's path in step, entering a key or
 * position before each readValue and leaving it afterwards, so the messages built here name the
 * right place. A mismatch does not stop the reading; status() reports the first one when asked at
 * the end.
 */
#include "core/json_reader.hpp"

#include "core/json_writer.hpp"
#include "core/text.hpp"

namespace velmora {
namespace {

// Numbers and flags are shown with their value, strings and containers by type alone, which keeps
// a message short however large the value is.
std::string describeValue(const JsonDocument::Node& node) {
    switch (node.kind) {
        case JsonDocument::Kind::null:
            return "null";
        case JsonDocument::Kind::boolean:
            return node.boolean ? "true" : "false";
        case JsonDocument::Kind::integer:
            return "число " + std::to_string(node.integer);
        case JsonDocument::Kind::number:
            return "число " + std::string(node.text);
        case JsonDocument::Kind::string:
            return "строка";
        case JsonDocument::Kind::array:
            return "массив";
        case JsonDocument::Kind::object:
            return "объект";
    }
    return {};
}

}  // namespace

bool keyMatchesIgnoringCase(std::string_view key, std::string_view fieldKey) {
    // Field keys are ASCII. Besides ASCII case, the Kelvin sign and the long s are letter-case
    // forms of k and s, so they match too.
    std::size_t at = 0;
    for (char wanted : fieldKey) {
        char lower = asciiLower(wanted);
        // The position moves only past bytes just matched, so it never exceeds the key's size and
        // the substr calls below cannot throw.
        if (at < key.size() && asciiLower(key[at]) == lower) {
            ++at;
        } else if (lower == 'k' && key.substr(at, 3) == "\xE2\x84\xAA") {
            at += 3;
        } else if (lower == 's' && key.substr(at, 2) == "\xC5\xBF") {
            at += 2;
        } else {
            return false;
        }
    }
    // Bytes left over mean a longer key: "ports" does not match "port".
    return at == key.size();
}

void JsonReadContext::typeError(std::size_t index, std::string_view expected) {
    // Notes come before the early return below, since they take every mismatch while the error
    // keeps only the first.
    if (notes_ != nullptr) {
        JsonReadNote& note = notes_->emplace_back();
        note.kind = JsonReadNote::Kind::wrongType;
        note.path = describePath();
        note.expected = expected;
        note.found = describeValue(node(index));
    }
    if (firstError_) {
        return;
    }
    // The path is empty when the value being read is the one reading started from, and the message
    // then names no place.
    std::string where = path_.empty() ? std::string() : " «" + describePath() + "»";
    firstError_ = "неверный тип значения" + where + " в JSON: ожидалось " + std::string(expected) +
                  ", получено: " + describeValue(node(index));
}

void JsonReadContext::unknownKey(std::string_view key,
                                 std::span<const std::string_view> knownKeys) {
    if (notes_ != nullptr) {
        JsonReadNote& note = notes_->emplace_back();
        note.kind = JsonReadNote::Kind::unknownKey;
        note.path = describePath();
        note.key = key;
        // The key is copied into the note, but this is only a view: the array of known keys must
        // outlive the notes. The record reader passes a constant with static lifetime.
        note.knownKeys = knownKeys;
    }
}

std::string JsonReadContext::describePath() const {
    std::string text;
    for (const auto& step : path_) {
        if (const auto* key = std::get_if<std::string_view>(&step)) {
            // A dot goes only between a key and something before it: position 2 and then "port"
            // give "[2].port".
            if (!text.empty()) {
                text += '.';
            }
            text += *key;
        } else {
            text += '[' + std::to_string(std::get<std::size_t>(step)) + ']';
        }
    }
    return text;
}

void JsonReadContext::listCut(std::size_t items) {
    if (notes_ != nullptr) {
        JsonReadNote& note = notes_->emplace_back();
        note.kind = JsonReadNote::Kind::listCut;
        note.path = describePath();
        note.items = items;
        note.kept = limits_.maxListItems;
    }
    // Every cut list is counted, but only the first is described.
    if (cutLists_++ == 0) {
        // Built by appending: GCC 12 warns falsely about "x" + std::string&& at -O2.
        firstCut_ = path_.empty() ? std::string("the document") : toJson(describePath());
        firstCut_ += " holds " + std::to_string(items) + " items, only the first " +
                     std::to_string(limits_.maxListItems) + " are read";
    }
}

// Only a type error makes this a failure; unknown keys and cut lists leave it a success.
Status JsonReadContext::status() const {
    if (firstError_) {
        return Failure{*firstError_, ErrorKind::invalidInput};
    }
    return {};
}

void readValue(JsonReadContext& context, std::size_t index, std::string& out) {
    const JsonDocument::Node& node = context.node(index);
    // Null is accepted without an error and leaves the target as it was, so a default survives;
    // the integer and flag readers do the same.
    if (node.kind == JsonDocument::Kind::string) {
        out = node.text;
    } else if (node.kind != JsonDocument::Kind::null) {
        context.typeError(index, "строка");
    }
}

void readValue(JsonReadContext& context, std::size_t index, std::int64_t& out) {
    const JsonDocument::Node& node = context.node(index);
    // Nothing is rounded or converted: 5.0, 1e3 and integers beyond 64 signed bits are stored as
    // the other number kind and end up as type errors.
    if (node.kind == JsonDocument::Kind::integer) {
        out = node.integer;
    } else if (node.kind != JsonDocument::Kind::null) {
        context.typeError(index, "целое число");
    }
}

void readValue(JsonReadContext& context, std::size_t index, bool& out) {
    const JsonDocument::Node& node = context.node(index);
    // The numbers 0 and 1 and the string "true" are type errors here, not flags.
    if (node.kind == JsonDocument::Kind::boolean) {
        out = node.boolean;
    } else if (node.kind != JsonDocument::Kind::null) {
        context.typeError(index, "true или false");
    }
}

}  // namespace velmora
