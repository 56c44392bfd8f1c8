#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "core/json_document.hpp"
#include "core/json_fields.hpp"
#include "core/result.hpp"

namespace velmora {

// How much of a document from outside a reader takes: a list longer than `maxListItems` keeps
// its first items, and the rest are never read into records.
struct JsonReadLimits {
    std::size_t maxListItems = std::numeric_limits<std::size_t>::max();
};

// One place where a document is not read as written, for a check that shows it to whoever wrote
// the document. Paths name keys and list positions as "servers[2].port".
struct JsonReadNote {
    enum class Kind {
        wrongType,   // the value at `path` was skipped: `expected` was wanted, `found` was given
        unknownKey,  // `key` of the object at `path` names no field of the record; `knownKeys` do
        listCut,     // the list at `path` holds `items`, of which only the first `kept` are read
    };
    Kind kind = Kind::wrongType;
    std::string path;
    std::string key;
    std::span<const std::string_view> knownKeys;
    std::string expected;
    std::string found;
    std::size_t items = 0;
    std::size_t kept = 0;
};

// Reads parts of a JSON document into values that already hold their defaults. A value of the
// wrong type is skipped and remembered; reading goes on, and the first such error is reported
// once everything else has been read. With `notes`, every value skipped, every key passed over
// and every list cut is also told there; reading itself is the same with or without them.
class JsonReadContext {
  public:
    explicit JsonReadContext(const JsonDocument& document, JsonReadLimits limits = {},
                             std::vector<JsonReadNote>* notes = nullptr)
        : document_(document), limits_(limits), notes_(notes) {}

    const JsonDocument& document() const { return document_; }
    const JsonDocument::Node& node(std::size_t index) const { return document_.node(index); }

    void enterKey(std::string_view key) { path_.emplace_back(key); }
    void enterIndex(std::size_t index) { path_.emplace_back(index); }
    void leave() { path_.pop_back(); }

    // Records a type error at the current path unless an earlier one is already recorded.
    void typeError(std::size_t index, std::string_view expected);
    // Tells the notes, if any, of a key that names no field among `knownKeys`.
    void unknownKey(std::string_view key, std::span<const std::string_view> knownKeys);

    Status status() const;

    std::size_t maxListItems() const { return limits_.maxListItems; }
    // Records that the list at the current path holds `items`, more than the limit.
    void listCut(std::size_t items);
    // The lists cut short: how many, and a description of the first for a log line.
    std::size_t cutLists() const { return cutLists_; }
    const std::string& firstCut() const { return firstCut_; }

  private:
    std::string describePath() const;

    const JsonDocument& document_;
    JsonReadLimits limits_;
    std::vector<JsonReadNote>* notes_;
    std::vector<std::variant<std::string_view, std::size_t>> path_;
    std::optional<std::string> firstError_;
    std::size_t cutLists_ = 0;
    std::string firstCut_;
};

void readValue(JsonReadContext& context, std::size_t index, std::string& out);
void readValue(JsonReadContext& context, std::size_t index, std::int64_t& out);
void readValue(JsonReadContext& context, std::size_t index, bool& out);

// True when `key` names the field `fieldKey` apart from letter case.
bool keyMatchesIgnoringCase(std::string_view key, std::string_view fieldKey);

template <class T>
void readValue(JsonReadContext& context, std::size_t index, List<T>& out) {
    const JsonDocument::Node& node = context.node(index);
    if (node.kind == JsonDocument::Kind::null) {
        out.reset();
        return;
    }
    if (node.kind != JsonDocument::Kind::array) {
        context.typeError(index, "массив");
        return;
    }
    // A list is replaced, not merged: each element starts from an empty record.
    std::vector<T> items;
    const JsonDocument& document = context.document();
    std::size_t position = 0;
    for (std::size_t child = JsonDocument::firstChild(index); child < document.end(index);
         child = document.nextSibling(child), ++position) {
        if (position < context.maxListItems()) {
            context.enterIndex(position);
            readValue(context, child, items.emplace_back());
            context.leave();
        }
    }
    if (position > items.size()) {
        context.listCut(position);
    }
    out = std::move(items);
}

// A list that is always there: null reads as an empty one.
template <class T>
void readValue(JsonReadContext& context, std::size_t index, std::vector<T>& out) {
    List<T> items;
    readValue(context, index, items);
    out = std::move(items).value_or(std::vector<T>{});
}

namespace detail {

template <JsonRecord Record>
constexpr auto fieldKeys() {
    return std::apply(
        [](const auto&... fields) {
            return std::array<std::string_view, sizeof...(fields)>{fields.key...};
        },
        JsonFields<Record>::fields);
}

template <JsonRecord Record>
inline constexpr auto recordKeys = fieldKeys<Record>();

// The field a key names: the exact key if the record has it, else one equal apart from case.
template <JsonRecord Record>
std::size_t findField(std::string_view key) {
    constexpr const auto& keys = recordKeys<Record>;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key) {
            return i;
        }
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keyMatchesIgnoringCase(key, keys[i])) {
            return i;
        }
    }
    return keys.size();
}

template <JsonRecord Record, std::size_t... I>
void readField(JsonReadContext& context, std::size_t index, Record& record, std::size_t field,
               std::index_sequence<I...>) {
    constexpr const auto& fields = JsonFields<Record>::fields;
    ((field == I ? readValue(context, index, record.*std::get<I>(fields).member) : void()), ...);
}

}  // namespace detail

template <JsonRecord Record>
void readValue(JsonReadContext& context, std::size_t index, Record& record) {
    const JsonDocument::Node& node = context.node(index);
    if (node.kind == JsonDocument::Kind::null) {
        return;
    }
    if (node.kind != JsonDocument::Kind::object) {
        context.typeError(index, "объект");
        return;
    }
    constexpr std::size_t fieldCount = std::tuple_size_v<decltype(JsonFields<Record>::fields)>;
    const JsonDocument& document = context.document();
    // Members are applied in document order, so of two keys naming the same field the later
    // one wins, whatever their letter case.
    for (std::size_t child = JsonDocument::firstChild(index); child < document.end(index);
         child = document.nextSibling(child)) {
        const std::string_view key = context.node(child).key;
        std::size_t field = detail::findField<Record>(key);
        if (field == fieldCount) {
            context.unknownKey(key, detail::recordKeys<Record>);
            continue;
        }
        context.enterKey(key);
        detail::readField(context, child, record, field, std::make_index_sequence<fieldCount>{});
        context.leave();
    }
}

// Reads one node of a parsed document into `target`.
template <class T>
Status readJson(const JsonDocument& document, std::size_t index, T& target) {
    JsonReadContext context(document);
    readValue(context, index, target);
    return context.status();
}

// Reads a whole JSON text into `target`, which keeps whatever a missing or null key leaves.
// Text that is not well-formed changes nothing; a type error still lets every other field be
// read and is then reported.
template <class T>
Status readJson(std::string_view text, T& target) {
    Result<JsonDocument> document = JsonDocument::parse(text);
    if (!document) {
        return document.failure();
    }
    return readJson(*document, JsonDocument::root, target);
}

}  // namespace velmora
