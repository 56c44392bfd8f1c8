#pragma once

#include <string>
#include <string_view>

namespace velmora::shell::gtk {

// Names of the two message channels between the page and the shell.
inline constexpr const char* callChannel = "velmora";
inline constexpr const char* dragChannel = "velmoraDrag";

// The script run at document start in the launcher's own page. It defines
// `window.velmora.call(method, args)`, which sends `token` followed by the bridge message
// `{"id","method","args"}` and resolves with the parsed result or rejects with the error text.
// The token and the channel's post function stay inside the script's closure, so a frame of
// another origin that reaches the channel cannot present the token. The script also reports a
// primary-button press on an element whose `--window-drag` is "drag", which starts a move.
std::string bridgeScript(std::string_view token);

}  // namespace velmora::shell::gtk
