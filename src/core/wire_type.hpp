#pragma once

// How a value travels as JSON across the bridge, told from its C++ type: what the page's record
// definitions are generated from, so the two sides cannot drift apart.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_fields.hpp"

namespace velmora {

struct WireType {
    enum class Kind { nothing, text, integer, flag, record, list, textList };

    Kind kind = Kind::nothing;
    // The record's name, for a record or a list of records.
    std::string_view record;
    // A list that can be absent, which travels as null.
    bool nullable = false;
};

template <class T>
struct WireTypeOf;

template <>
struct WireTypeOf<void> {
    static constexpr WireType value{WireType::Kind::nothing, {}, false};
};
template <>
struct WireTypeOf<std::string> {
    static constexpr WireType value{WireType::Kind::text, {}, false};
};
template <>
struct WireTypeOf<std::int64_t> {
    static constexpr WireType value{WireType::Kind::integer, {}, false};
};
template <>
struct WireTypeOf<bool> {
    static constexpr WireType value{WireType::Kind::flag, {}, false};
};
template <>
struct WireTypeOf<std::vector<std::string>> {
    static constexpr WireType value{WireType::Kind::textList, {}, false};
};
template <JsonRecord Record>
struct WireTypeOf<Record> {
    static constexpr WireType value{WireType::Kind::record, JsonFields<Record>::name, false};
};
template <JsonRecord Record>
struct WireTypeOf<std::vector<Record>> {
    static constexpr WireType value{WireType::Kind::list, JsonFields<Record>::name, false};
};
template <JsonRecord Record>
struct WireTypeOf<List<Record>> {
    static constexpr WireType value{WireType::Kind::list, JsonFields<Record>::name, true};
};

template <class T>
inline constexpr WireType wireTypeOf = WireTypeOf<T>::value;

}  // namespace velmora
