#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::platform {

// The value of one of this process's environment variables as UTF-8; nothing when it is unset.
std::optional<std::string> environmentVariable(std::string_view name);

// Sets a variable of this process, or removes it when `value` is empty-handed (nullopt).
void setEnvironmentVariable(std::string_view name, const std::optional<std::string>& value);

}  // namespace velmora::platform
