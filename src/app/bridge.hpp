#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/app.hpp"

namespace velmora {

// Runs one bridge message `{"id":n,"method":"...","args":[...]}` against App and returns the
// reply: `{"id":n,"ok":true,"result":...}` or `{"id":n,"ok":false,"error":"text"}`. A call
// with the wrong number of arguments, or an argument that cannot be read into its parameter,
// fails without running the method.
std::string dispatch(App& app, std::string_view message);

// Runs one bound method on the calling thread, its arguments given as the text of one JSON
// array: the result written as JSON (`null` for a method without one), or the failure text
// exactly as the page would get it. For callers without a page, such as the command line.
Result<std::string> callBoundMethod(App& app, std::string_view method, std::string_view arguments);

// Starts the call on a thread of its own at once and hands the reply to `reply` on that
// thread. Calls never wait for one another; the thread is not joined, since a quit ends the
// process while calls still run.
void startCall(App& app, std::string message, std::function<void(std::string reply)> reply);

}  // namespace velmora
