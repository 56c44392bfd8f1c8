#pragma once

#include <cstddef>

#include "core/json_document.hpp"
#include "core/json_writer.hpp"

namespace velmora {

// Writes one value of a parsed document, with everything inside it, back out as JSON: members
// in document order (repeated keys kept), integers as integers, other numbers as they were
// written, strings by the writing rules. Walks the flat nodes, so a deeply nested value does
// not recurse.
void copyJsonValue(JsonWriter& writer, const JsonDocument& document, std::size_t index);

}  // namespace velmora
