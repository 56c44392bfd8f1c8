/*
 * Replays a stretch of flat document nodes as writer calls. Containers begin when their node is
 * met and are remembered on an explicit stack, because the nodes hold no closing entry; the stored
 * end index tells when to close them.
 */
#include "core/json_copy.hpp"

#include <vector>

namespace velmora {

void copyJsonValue(JsonWriter& writer, const JsonDocument& document, std::size_t index) {
    struct Open {
        std::size_t end;
        bool object;
    };
    std::vector<Open> open;
    const std::size_t last = document.end(index);
    for (std::size_t at = index; at < last; ++at) {
        // Closing comes before the next value is written, and in a loop because several containers
        // can end at one place. In [[1],2] the inner array is node 1 with end 3, so it closes just
        // before node 3, the 2.
        while (!open.empty() && open.back().end <= at) {
            open.back().object ? writer.endObject() : writer.endArray();
            open.pop_back();
        }
        const JsonDocument::Node& node = document.node(at);
        // The copied value's own key is left out, so a caller placing it in an object writes the
        // key first.
        if (at != index && open.back().object) {
            writer.key(node.key);
        }
        switch (node.kind) {
            case JsonDocument::Kind::null:
                writer.null();
                break;
            case JsonDocument::Kind::boolean:
                writer.flag(node.boolean);
                break;
            case JsonDocument::Kind::integer:
                writer.integer(node.integer);
                break;
            case JsonDocument::Kind::number:
                writer.number(node.text);
                break;
            case JsonDocument::Kind::string:
                writer.string(node.text);
                break;
            case JsonDocument::Kind::array:
                writer.beginArray();
                open.push_back({node.end, false});
                break;
            case JsonDocument::Kind::object:
                writer.beginObject();
                open.push_back({node.end, true});
                break;
        }
    }
    // Containers that reach the end of the copied range have no later node to trigger their
    // closing.
    while (!open.empty()) {
        open.back().object ? writer.endObject() : writer.endArray();
        open.pop_back();
    }
}

}  // namespace velmora
