/*
 * Builds a page script that puts `window.velmora.call` on top of WebKit's script message handlers.
 * The promise of each post brings back that call's own reply, so no table of waiting calls is
 * kept.
 */
#include "shell/gtk/bridge_script.hpp"

namespace velmora::shell::gtk {

// Both post functions are bound at document start, so page code that later replaces them does not
// affect the bridge. A `throw` inside `then` rejects the call's promise. Without `args`, a first
// call("x") posts the token and {"id":1,"method":"x","args":[]}.
std::string bridgeScript(std::string_view token) {
    // The token is hexadecimal, so it can stand in a string literal as it is.
    return R"JS((() => {
  "use strict";
  const token = ")JS" +
           std::string(token) + R"JS(";
  const handlers = window.webkit.messageHandlers;
  const callHandler = handlers.velmora;
  const dragHandler = handlers.velmoraDrag;
  const post = callHandler.postMessage.bind(callHandler);
  const postDrag = dragHandler.postMessage.bind(dragHandler);
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  let lastId = 0;
  const call = (method, args) => {
    const id = ++lastId;
    const message = stringify({ id, method: String(method), args: args === undefined ? [] : args });
    return post(token + message).then((text) => {
      const reply = parse(text);
      if (reply.ok) {
        return reply.result;
      }
      throw reply.error;
    });
  };
  Object.defineProperty(window, "velmora", {
    value: Object.freeze({ call }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
  window.addEventListener("mousedown", (event) => {
    if (event.button !== 0 || event.detail > 1 || !(event.target instanceof Element)) {
      return;
    }
    const mark = getComputedStyle(event.target).getPropertyValue("--window-drag").trim();
    if (mark === "drag") {
      postDrag(token);
    }
  }, true);
})();
)JS";
}

}  // namespace velmora::shell::gtk
