#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace velmora {

// A parsed JSON document that keeps what the reading rules need and a generic DOM loses: the
// members of an object in document order including repeated keys, and whether a number was
// written as an integer. Nodes are stored flat in document order (each node knows where its
// subtree ends), so neither walking nor freeing a deeply nested document recurses.
class JsonDocument {
  public:
    enum class Kind { null, boolean, integer, number, string, array, object };

    struct Node {
        Kind kind = Kind::null;
        std::string key;   // the member's key when the parent is an object
        std::string text;  // a string's value, or how a non-integer number was written
        std::int64_t integer = 0;
        bool boolean = false;
        std::size_t end = 0;  // index just past this node's subtree
    };

    // Text that is not well-formed JSON is refused as a whole. Invalid UTF-8 and unpaired
    // UTF-16 surrogate escapes inside strings are taken as U+FFFD rather than refusing the
    // document.
    static Result<JsonDocument> parse(std::string_view text);

    static constexpr std::size_t root = 0;

    const Node& node(std::size_t index) const { return nodes_[index]; }

    // Children of a container: start at firstChild, step with nextSibling, stop at end.
    static std::size_t firstChild(std::size_t index) { return index + 1; }
    std::size_t nextSibling(std::size_t index) const { return nodes_[index].end; }
    std::size_t end(std::size_t index) const { return nodes_[index].end; }

  private:
    friend class JsonDocumentBuilder;
    std::vector<Node> nodes_;
};

}  // namespace velmora
