#pragma once

#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

namespace velmora {

// A list that can be absent (never filled) as well as empty; the two differ only in JSON,
// where an absent list is null and an empty one is [].
template <class T>
using List = std::optional<std::vector<T>>;

enum class Omit { never, whenEmpty };

// One field of a record as it travels in JSON: its key, the member, and whether an empty
// value leaves the key out.
template <class Record, class Value>
struct JsonField {
    std::string_view key;
    Value Record::*member;
    Omit omit;
};

template <class Record, class Value>
constexpr JsonField<Record, Value> field(std::string_view key, Value Record::*member) {
    return {key, member, Omit::never};
}

template <class Record, class Value>
constexpr JsonField<Record, Value> omittedWhenEmpty(std::string_view key, Value Record::*member) {
    return {key, member, Omit::whenEmpty};
}

// Specialised beside each record with its `name` and `static constexpr std::tuple fields{...}`
// listing its fields in declared order, which is also the order of the keys written.
template <class Record>
struct JsonFields;

template <class T>
concept JsonRecord = requires {
    JsonFields<T>::fields;
};

}  // namespace velmora
