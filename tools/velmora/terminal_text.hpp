#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::cli {

// Text from the manifest or a game server as it may go to a terminal: each character that could
// change how the output reads becomes U+FFFD, as does invalid UTF-8. Those are the C0 and C1
// controls, which move the cursor or rewrite the screen (U+009B starts a control sequence as
// ESC [ does), and the bidirectional overrides and isolates, which reorder what follows them.
std::string printable(std::string_view text);

// Columns the text takes in a terminal, one per character.
std::size_t displayWidth(std::string_view text);

}  // namespace velmora::cli
