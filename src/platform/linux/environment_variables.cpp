/*
 * Reads and changes this process's environment through getenv, setenv and unsetenv, keeping an
 * unset variable (nullopt) apart from one set to an empty string.
 */
#include "platform/environment_variables.hpp"

#include <cstdlib>

namespace velmora::platform {

std::optional<std::string> environmentVariable(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

void setEnvironmentVariable(std::string_view name, const std::optional<std::string>& value) {
    if (value) {
        setenv(std::string(name).c_str(), value->c_str(), 1);
    } else {
        unsetenv(std::string(name).c_str());
    }
}

}  // namespace velmora::platform
