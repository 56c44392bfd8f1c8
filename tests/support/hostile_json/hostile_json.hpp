#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace velmora::testsupport {

// A well-formed JSON document shaped to cost a reader as much as possible per byte.
struct HostileDocument {
    std::string name;
    std::string text;
};

// One document of each shape, each at most `size` bytes: many small values, deep nesting,
// many keys, long strings, escapes and invalid UTF-8, and manifests with huge lists.
std::vector<HostileDocument> hostileDocuments(std::size_t size);

}  // namespace velmora::testsupport
