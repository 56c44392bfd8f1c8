/*
 * Builds the page's bridge script by joining fixed JavaScript with the token and the source of the
 * platform's transport function. In the page, a call takes the next id, stores its resolve and
 * reject functions under it and posts the message; `settle` later finds the entry by the reply's
 * id, removes it and settles the promise.
 */
#include "shell/bridge_script.hpp"

#include "shell/page_gate.hpp"

namespace velmora::shell {

// `transport` is pasted in as source, put in parentheses and called at once, so it must be a
// function expression. A second reply with the same id finds no entry and is ignored.
std::string bridgeScript(std::string_view token, std::string_view transport) {
    // The token is hexadecimal, so it can stand in a string literal as it is.
    return R"JS((() => {
  "use strict";
  const token = ")JS" +
           std::string(token) + R"JS(";
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const pending = new Map();
  let lastId = 0;
  const settle = (reply) => {
    if (reply === null || typeof reply !== "object") {
      return;
    }
    const waiting = pending.get(reply.id);
    if (waiting === undefined) {
      return;
    }
    pending.delete(reply.id);
    if (reply.ok) {
      waiting.resolve(reply.result);
    } else {
      waiting.reject(reply.error);
    }
  };
  const transport = ()JS" +
           std::string(transport) + R"JS()(settle, parse);
  const call = (method, args) => new Promise((resolve, reject) => {
    const id = ++lastId;
    pending.set(id, { resolve, reject });
    const message = stringify({ id, method: String(method), args: args === undefined ? [] : args });
    Promise.resolve(transport.post(token + message)).catch((error) => {
      pending.delete(id);
      reject(String(error));
    });
  });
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
      transport.drag(token + ")JS" +
           std::string(dragMessage) + R"JS(");
    }
  }, true);
})();
)JS";
}

}  // namespace velmora::shell
