/*
 * Builds, at compile time, the table that turns a method name with JSON arguments into a call of
 * an App member function. bind derives the arity, the wire types and a matching invoke function
 * from the type of the method pointer, so an entry needs just the pointer and the name. At run
 * time invoke reads the arguments into a tuple, moves them into the method and lets the completion
 * overloads make JSON text or a failure of the outcome. The table is constant, so threads can read
 * it without a lock.
 */
#include "app/bound_methods.hpp"

#include <array>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/json_reader.hpp"
#include "core/json_writer.hpp"

namespace velmora {
namespace {

// Left undefined, so binding a method that does not fit the specialisation below, such as a const
// one, stops the build.
template <class Method>
struct MethodTraits;

// LaunchGame, for example, gives Status as Outcome, a tuple of string, int64, string and
// List<ModInfo> as Arguments, and an arity of 4. decay_t drops references, so the tuple owns its
// values.
template <class R, class... Parameters>
struct MethodTraits<R (App::*)(Parameters...)> {
    using Outcome = R;
    using Arguments = std::tuple<std::decay_t<Parameters>...>;
    static constexpr std::size_t arity = sizeof...(Parameters);
    static constexpr std::array<WireType, arity> parameters{
        wireTypeOf<std::decay_t<Parameters>>...};
};

// How a method's result travels: a Result or a Status carries it, or a failure.
template <class Outcome>
struct OutcomeTraits {
    static constexpr WireType result = wireTypeOf<Outcome>;
};
// Only the value inside the Result travels on success: RemoveUnusedMods returns
// Result<std::int64_t> and is described as a std::int64_t.
template <class T>
struct OutcomeTraits<Result<T>> {
    static constexpr WireType result = wireTypeOf<T>;
};

Result<std::string> completion(const Status& status) {
    if (!status) {
        return status.failure();
    }
    return std::string("null");
}

template <class T>
Result<std::string> completion(const Result<T>& result) {
    if (!result) {
        return result.failure();
    }
    return toJson(*result);
}

// The answer of a method that never fails.
template <class T>
Result<std::string> completion(const T& value) {
    return toJson(value);
}

// Reads each element of the arguments array into the parameter in its place; the first that
// cannot be read stops the call before the method runs.
template <class Arguments, std::size_t... I>
Status readArguments(const JsonDocument& document, std::size_t argumentsNode, Arguments& values,
                     std::index_sequence<I...>) {
    Status status;
    // Relies on the bridge having matched the array's length to the arity, since the walk over the
    // siblings has no end test of its own.
    std::size_t node = JsonDocument::firstChild(argumentsNode);
    // The fold below calls this from left to right, which keeps `node` in step with the position.
    // After a failure the remaining calls do nothing, so the first error is kept. For a method
    // without parameters the fold is empty and the lambda goes unused.
    [[maybe_unused]] auto readOne = [&](std::size_t position, auto& value) {
        if (status) {
            if (Status read = readJson(document, node, value); !read) {
                // Counted from 1 for the reader: a failure at position 1 is reported as «аргумент
                // 2».
                status = Failure{"аргумент " + std::to_string(position + 1) + ": " + read.error(),
                                 ErrorKind::invalidInput};
            }
            node = document.nextSibling(node);
        }
    };
    (readOne(I, std::get<I>(values)), ...);
    return status;
}

// The method is a template argument, so each one gets a plain function of its own with a common
// signature, whose address fits the pointer in BoundMethod.
template <auto method>
Result<std::string> invoke(App& app, const JsonDocument& document, std::size_t argumentsNode) {
    using Traits = MethodTraits<decltype(method)>;
    typename Traits::Arguments values;
    if (Status read = readArguments(document, argumentsNode, values,
                                    std::make_index_sequence<Traits::arity>{});
        !read) {
        return read.failure();
    }
    // The tuple is used for this one call, so its values can be moved into the method's
    // parameters.
    auto run = [&](auto&... arguments) { return (app.*method)(std::move(arguments)...); };
    // A void call has no value to hand to completion, so it answers null here.
    if constexpr (std::is_void_v<typename Traits::Outcome>) {
        std::apply(run, values);
        return std::string("null");
    } else {
        return completion(std::apply(run, values));
    }
}

template <auto method>
constexpr BoundMethod bind(std::string_view name) {
    using Traits = MethodTraits<decltype(method)>;
    using Outcome = OutcomeTraits<typename Traits::Outcome>;
    // The span refers to the static array in MethodTraits, so it stays valid for as long as the
    // program runs.
    return {name, Traits::arity, &invoke<method>, Traits::parameters, Outcome::result};
}

// The page reaches what is listed here, which keeps startup and shutdown from it. The compiler
// does not compare a name with its pointer, so the two must be changed together.
constexpr std::array methods{
    bind<&App::GetServers>("GetServers"),
    bind<&App::GetListProgress>("GetListProgress"),
    bind<&App::GetServerRules>("GetServerRules"),
    bind<&App::GetInfo>("GetInfo"),
    bind<&App::PerformUpdate>("PerformUpdate"),
    bind<&App::GetUpdateProgress>("GetUpdateProgress"),
    bind<&App::LaunchGame>("LaunchGame"),
    bind<&App::LaunchGameWithRules>("LaunchGameWithRules"),
    bind<&App::DetectGame>("DetectGame"),
    bind<&App::IsGameRunning>("IsGameRunning"),
    bind<&App::WaitForGameRunning>("WaitForGameRunning"),
    bind<&App::StopGame>("StopGame"),
    bind<&App::GetSteamUser>("GetSteamUser"),
    bind<&App::GetModProgress>("GetModProgress"),
    bind<&App::CancelLaunch>("CancelLaunch"),
    bind<&App::SetDiscordActivity>("SetDiscordActivity"),
    bind<&App::ClearDiscordActivity>("ClearDiscordActivity"),
    bind<&App::WinMinimise>("WinMinimise"),
    bind<&App::WinClose>("WinClose"),
    bind<&App::WinMaximise>("WinMaximise"),
    bind<&App::OpenURL>("OpenURL"),
    bind<&App::GetConfig>("GetConfig"),
    bind<&App::SaveConfig>("SaveConfig"),
    bind<&App::GetServerMarks>("GetServerMarks"),
    bind<&App::SetFavourite>("SetFavourite"),
    bind<&App::GetLaunchNotice>("GetLaunchNotice"),
    bind<&App::GetWorkshopItems>("GetWorkshopItems"),
    bind<&App::RemoveUnusedMods>("RemoveUnusedMods"),
    bind<&App::OpenLogFolder>("OpenLogFolder"),
    bind<&App::CopyDiagnostics>("CopyDiagnostics"),
};

}  // namespace

std::span<const BoundMethod> boundMethods() {
    return methods;
}

const BoundMethod* findBoundMethod(std::string_view name) {
    for (const BoundMethod& method : methods) {
        if (method.name == name) {
            return &method;
        }
    }
    return nullptr;
}

}  // namespace velmora
