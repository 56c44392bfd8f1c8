#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

using KeyValuePairs = std::vector<std::pair<std::string, std::string>>;

// Valve's KeyValues text (the format of Steam's .vdf files): quoted or bare keys, each followed
// by a quoted value or by a block in braces; "//" starts a comment to the end of the line; a
// backslash escapes the next character inside quotes.
//
// The key-value pairs directly inside the first block found by `path` from the top level, keys
// compared without regard to ASCII case, in file order; values as written, escapes included.
// Nothing when no such block exists. One pass, no recursion, so any file, however long, deep or
// damaged, costs time in proportion to its length; an unclosed block ends with the text.
std::optional<KeyValuePairs> keyValuesBlock(std::string_view text,
                                            std::span<const std::string_view> path);

}  // namespace velmora
