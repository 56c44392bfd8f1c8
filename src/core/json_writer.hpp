#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json_fields.hpp"

namespace velmora {

// Builds one JSON text. Strings are written so that the text is safe to place in a page:
// < > & and the line and paragraph separators are escaped, invalid UTF-8 becomes U+FFFD.
class JsonWriter {
  public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);
    void string(std::string_view text);
    void integer(std::int64_t value);
    // A number that is not an integer, exactly as it was written in a well-formed document.
    void number(std::string_view written);
    void flag(bool value);
    void null();

    std::string take() { return std::move(out_); }

  private:
    void beforeValue();
    void quoted(std::string_view text);

    std::string out_;
    bool needComma_ = false;
};

void writeValue(JsonWriter& writer, const std::string& text);
void writeValue(JsonWriter& writer, std::int64_t value);
void writeValue(JsonWriter& writer, bool value);

template <class T>
void writeValue(JsonWriter& writer, const std::vector<T>& items) {
    writer.beginArray();
    for (const T& item : items) {
        writeValue(writer, item);
    }
    writer.endArray();
}

template <class T>
void writeValue(JsonWriter& writer, const List<T>& list) {
    if (list) {
        writeValue(writer, *list);
    } else {
        writer.null();
    }
}

namespace detail {

inline bool isEmptyValue(const std::string& text) {
    return text.empty();
}

// Only a flag itself: a number must not pass for one.
template <std::same_as<bool> Flag>
bool isEmptyValue(Flag value) {
    return !value;
}

template <class T>
bool isEmptyValue(const List<T>& list) {
    return !list || list->empty();
}

template <class Record, class Value>
void writeField(JsonWriter& writer, const Record& record, const JsonField<Record, Value>& field) {
    const Value& value = record.*field.member;
    if constexpr (requires { isEmptyValue(value); }) {
        if (field.omit == Omit::whenEmpty && isEmptyValue(value)) {
            return;
        }
    }
    writer.key(field.key);
    writeValue(writer, value);
}

}  // namespace detail

template <JsonRecord Record>
void writeValue(JsonWriter& writer, const Record& record) {
    writer.beginObject();
    std::apply([&](const auto&... fields) { (detail::writeField(writer, record, fields), ...); },
               JsonFields<Record>::fields);
    writer.endObject();
}

template <class T>
std::string toJson(const T& value) {
    JsonWriter writer;
    writeValue(writer, value);
    return writer.take();
}

}  // namespace velmora
