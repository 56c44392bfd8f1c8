#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace velmora {

// A parsed JSON document that keeps what the reading rules need and a generic DOM loses: the
// members of an object in document order including repeated keys, and whether a number was
// written as an integer. Nodes are stored flat in document order (each node knows where its
// subtree ends), so neither walking nor freeing a deeply nested document recurses. Every node
// has the same small size and all texts share one buffer, so the memory a document takes grows
// with its length alone, whatever its shape.
class JsonDocument {
  public:
    enum class Kind : std::uint8_t { null, boolean, integer, number, string, array, object };

    // The texts point into the document and live as long as it does.
    struct Node {
        std::string_view key;   // the member's key when the parent is an object
        std::string_view text;  // a string's value, or how a non-integer number was written
        std::int64_t integer = 0;
        std::size_t end = 0;  // index just past this node's subtree
        Kind kind = Kind::null;
        bool boolean = false;
    };

    // Text that is not well-formed JSON is refused as a whole. Invalid UTF-8 and unpaired
    // UTF-16 surrogate escapes inside strings are taken as U+FFFD rather than refusing the
    // document. A number too large for a double (1e400) is well-formed: it is a number that
    // is not an integer, kept as written.
    static Result<JsonDocument> parse(std::string_view text);

    JsonDocument(JsonDocument&&) = default;
    JsonDocument& operator=(JsonDocument&&) = default;
    // The nodes point into this document's own buffer, so a copy would point into another's.
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    static constexpr std::size_t root = 0;

    const Node& node(std::size_t index) const { return nodes_[index]; }

    // Children of a container: start at firstChild, step with nextSibling, stop at end.
    static std::size_t firstChild(std::size_t index) { return index + 1; }
    std::size_t nextSibling(std::size_t index) const { return nodes_[index].end; }
    std::size_t end(std::size_t index) const { return nodes_[index].end; }

  private:
    JsonDocument() = default;
    friend class JsonDocumentBuilder;
    std::vector<Node> nodes_;
    // Reserved once, before the first text goes in, so that it never moves.
    std::vector<char> texts_;
};

}  // namespace velmora
