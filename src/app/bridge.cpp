/*
 * Turns JSON text into calls of App's bound methods and their outcomes into JSON replies.
 * startCall gives a message its own thread, where dispatch parses it, has readCall pick out the
 * id, method and arguments, and passes them to run; callBoundMethod enters run directly for
 * callers that have no message around their arguments. run makes the checks that invoke relies on
 * and turns exceptions into failures. Nothing is kept here between calls, but the calls under way
 * share one App.
 */
#include "app/bridge.hpp"

#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "app/bound_methods.hpp"
#include "core/json_document.hpp"
#include "core/json_writer.hpp"
#include "core/log.hpp"

namespace velmora {
namespace {

// What a message held, before it is checked. `arguments` is the index of a node, so it has a
// meaning only together with the document it was read from.
struct Call {
    std::optional<std::int64_t> id;
    std::string method;
    std::optional<std::size_t> arguments;
};

// Expects an object as the root. A member that is absent or of the wrong kind leaves its field
// empty, for run or replyText to deal with. Other keys are skipped, and of a repeated key the last
// one counts, even when its kind is wrong.
Call readCall(const JsonDocument& document) {
    Call call;
    std::size_t root = JsonDocument::root;
    for (std::size_t child = JsonDocument::firstChild(root); child < document.end(root);
         child = document.nextSibling(child)) {
        const JsonDocument::Node& node = document.node(child);
        if (node.key == "id") {
            call.id = node.kind == JsonDocument::Kind::integer ? std::optional(node.integer)
                                                               : std::nullopt;
        } else if (node.key == "method") {
            call.method =
                node.kind == JsonDocument::Kind::string ? std::string(node.text) : std::string();
        } else if (node.key == "args") {
            call.arguments =
                node.kind == JsonDocument::Kind::array ? std::optional(child) : std::nullopt;
        }
    }
    return call;
}

// Counts direct elements only: [[1,2],3] has 2, because nextSibling steps over what lies inside a
// child.
std::size_t countChildren(const JsonDocument& document, std::size_t node) {
    std::size_t count = 0;
    for (std::size_t child = JsonDocument::firstChild(node); child < document.end(node);
         child = document.nextSibling(child)) {
        ++count;
    }
    return count;
}

Result<std::string> run(App& app, const JsonDocument& document, const Call& call) {
    const BoundMethod* method = findBoundMethod(call.method);
    // A message without a method name comes here with an empty string, which matches no entry and
    // so fails as unknown.
    if (method == nullptr) {
        return Failure{"неизвестный метод «" + call.method + "»", ErrorKind::notFound};
    }
    if (!call.arguments) {
        return Failure{"аргументы вызова должны быть массивом JSON", ErrorKind::invalidInput};
    }
    std::size_t given = countChildren(document, *call.arguments);
    if (given != method->arity) {
        return Failure{"метод «" + call.method + "» ожидает аргументов: " +
                           std::to_string(method->arity) + ", получено: " + std::to_string(given),
                       ErrorKind::invalidInput};
    }
    // Services behind App's failing methods may throw through to here. On a thread begun by
    // startCall, an exception that got out would end the process.
    try {
        return method->invoke(app, document, *call.arguments);
    } catch (const std::exception& error) {
        return Failure{error.what()};
    } catch (...) {
        return Failure{"внутренняя ошибка лаунчера"};
    }
}

std::string replyText(const std::optional<std::int64_t>& id, const Result<std::string>& outcome) {
    // A successful outcome is already JSON and goes in as it stands, while an error is plain text
    // that toJson has to quote. With id 7 and the outcome null, the reply is
    // {"id":7,"ok":true,"result":null}.
    std::string text = "{\"id\":" + (id ? std::to_string(*id) : std::string("null"));
    if (outcome) {
        return text + ",\"ok\":true,\"result\":" + *outcome + "}";
    }
    return text + ",\"ok\":false,\"error\":" + toJson(outcome.error()) + "}";
}

}  // namespace

std::string dispatch(App& app, std::string_view message) {
    Result<JsonDocument> document = JsonDocument::parse(message);
    if (!document) {
        // No id can be read from such a message, so the reply carries null in its place.
        return replyText(std::nullopt,
                         Failure{"сообщение моста не является JSON: " + document.error(),
                                 ErrorKind::invalidInput});
    }
    if (document->node(JsonDocument::root).kind != JsonDocument::Kind::object) {
        return replyText(std::nullopt, Failure{"сообщение моста должно быть объектом JSON",
                                               ErrorKind::invalidInput});
    }
    Call call = readCall(*document);
    Result<std::string> outcome = run(app, *document, call);
    if (!outcome) {
        // The method and the text the page shows: what an admin asks about first. Arguments and
        // results are never logged, so no secret they carry reaches the log.
        logLine(LogLevel::error, call.method + " failed: " + outcome.error());
    }
    return replyText(call.id, outcome);
}

Result<std::string> callBoundMethod(App& app, std::string_view method, std::string_view arguments) {
    Result<JsonDocument> document = JsonDocument::parse(arguments);
    if (!document) {
        return Failure{"аргументы вызова не являются JSON: " + document.error(),
                       ErrorKind::invalidInput};
    }
    // The id stays empty, as run does not use it and no reply text is built.
    Call call;
    call.method = std::string(method);
    // A root of another kind leaves `arguments` empty, so run reports it in the same words as for
    // a message from the page.
    if (document->node(JsonDocument::root).kind == JsonDocument::Kind::array) {
        call.arguments = JsonDocument::root;
    }
    return run(app, *document, call);
}

void startCall(App& app, std::string message, std::function<void(std::string reply)> reply) {
    // Kept apart from the thread's copy, so the call can still be answered when no thread can
    // be had.
    std::optional<std::int64_t> id;
    if (Result<JsonDocument> document = JsonDocument::parse(message);
        document && document->node(JsonDocument::root).kind == JsonDocument::Kind::object) {
        id = readCall(*document).id;
    }
    try {
        // The thread gets copies of `message` and `reply`, so `reply` is still usable in the catch
        // below; `app` is held by reference and must outlive the call. Detaching is needed because
        // destroying a joinable std::thread ends the program.
        std::thread([&app, message, reply] { reply(dispatch(app, message)); }).detach();
    } catch (const std::system_error& error) {
        // Unlike the usual reply, this one runs on the caller's thread, before startCall returns.
        reply(replyText(id, Failure{std::string("не удалось начать вызов: ") + error.what()}));
    }
}

}  // namespace velmora
