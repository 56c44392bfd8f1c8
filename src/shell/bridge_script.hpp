#pragma once

#include <string>
#include <string_view>

namespace velmora::shell {

// The script each shell runs at document start in the launcher's own page. It defines
// `window.velmora.call(method, args)`, which posts the token followed by the bridge message
// `{"id","method","args"}` and settles with the result or the error text of the reply that
// carries the same id. It also posts the token followed by "drag" when the primary button goes
// down, without a double click, on an element whose `--window-drag` is "drag".
//
// `transport` is the platform's part: the source of a function that takes `settle` (to be
// handed each reply as an object `{id, ok, result | error}`) and `parse` (JSON.parse as it was
// at document start), and returns `{ post(text), drag(text) }`; `post` may return a promise
// whose rejection fails the call. The token, the transport and its post functions stay inside
// the script's closure, so a frame of another origin that reaches the channel cannot present
// the token.
std::string bridgeScript(std::string_view token, std::string_view transport);

}  // namespace velmora::shell
