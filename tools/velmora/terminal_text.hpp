#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::cli {

// Text from the manifest or a game server goes to a terminal: each character that could change
// how a table reads (a control, which can move the cursor, or a bidirectional override, which
// reorders what follows) becomes U+FFFD, as does invalid UTF-8.
std::string printable(std::string_view text);

// Columns the text takes in a terminal, one per character.
std::size_t displayWidth(std::string_view text);

}  // namespace velmora::cli
