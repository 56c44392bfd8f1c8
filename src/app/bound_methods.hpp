#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "core/json_document.hpp"
#include "core/result.hpp"
#include "core/wire_type.hpp"

namespace velmora {

// One method of App that the page may call: its name, its number of parameters, and how to
// run it on arguments that have passed the count check. The outcome is the result written as
// JSON (`null` for a method without one) or the failure text exactly as the method gave it.
// How its arguments and result travel is told from its C++ types.
struct BoundMethod {
    std::string_view name;
    std::size_t arity;
    Result<std::string> (*invoke)(App& app, const JsonDocument& document,
                                  std::size_t argumentsNode);
    std::span<const WireType> parameters;
    WireType result;
};

// The twenty-nine methods of App the page can reach; nothing else of App is reachable.
std::span<const BoundMethod> boundMethods();

const BoundMethod* findBoundMethod(std::string_view name);

}  // namespace velmora
