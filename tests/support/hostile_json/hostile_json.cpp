/*
 * Builds the documents by filling a byte budget: `repeated` packs as many copies of a small item
 * as fit between a fixed head and tail, and `hostileDocuments` calls it once per shape. Only the
 * deep nesting is built directly, from two equal runs of brackets.
 */
#include "hostile_json.hpp"

namespace velmora::testsupport {
namespace {

// `head`, then as many `item`s as fit (joined by `separator`), then `tail`.
std::string repeated(std::size_t size, const std::string& head, const std::string& item,
                     const std::string& separator, const std::string& tail) {
    std::string text = head;
    // `size` must cover head and tail, since this unsigned subtraction would wrap otherwise.
    const std::size_t room = size - head.size() - tail.size();
    // Counts a separator for the first item too, so the result may end slightly short but never
    // exceeds `size`. For size 10 with "[", "0", "," and "]" the room is 8: four zeros take 7
    // bytes, a fifth would need 9, and the text ends at 9 bytes.
    for (bool first = true; text.size() - head.size() + item.size() + separator.size() <= room;
         first = false) {
        if (!first) {
            text += separator;
        }
        text += item;
    }
    return text + tail;
}

}  // namespace

std::vector<HostileDocument> hostileDocuments(std::size_t size) {
    // Half of the budget opens and half closes: size 10 gives depth 4, 8 bytes in all.
    const std::size_t depth = (size - 2) / 2;
    return {
        {"servers of empty objects", repeated(size, R"({"servers":[)", "{}", ",", "]}")},
        {"news of empty objects", repeated(size, R"({"news":[)", "{}", ",", "]}")},
        {"one server's mods", repeated(size, R"({"servers":[{"mods":[)", "{}", ",", "]}]}")},
        {"servers with every key",
         repeated(size, R"({"servers":[)",
                  R"({"label":"","category":"","host":"","port":0,"query":0,"mods":[]})", ",",
                  "]}")},
        {"array of zeros", repeated(size, "[", "0", ",", "]")},
        {"array of empty arrays", repeated(size, "[", "[]", ",", "]")},
        {"object of repeated keys", repeated(size, "{", R"("":0)", ",", "}")},
        {"deep nesting", std::string(depth, '[') + std::string(depth, ']')},
        {"one long string", repeated(size, R"({"version":")", "x", "", R"("})")},
        {"escapes", repeated(size, "[\"", "\\u0041", "", "\"]")},
        {"invalid UTF-8", repeated(size, "[\"", "\xFF", "", "\"]")},
        {"numbers that overflow", repeated(size, "[", "1e400", ",", "]")},
    };
}

}  // namespace velmora::testsupport
