/*
 * Picks the first of AppData, XDG_CONFIG_HOME and HOME that is set and not empty. Only HOME gets
 * .config added, and without any of them the current folder is the answer.
 */
#include "platform/settings_folder.hpp"

#include "platform/environment_variables.hpp"

namespace velmora::platform {

std::filesystem::path settingsFolder() {
    for (const char* name : {"AppData", "XDG_CONFIG_HOME"}) {
        std::optional<std::string> value = environmentVariable(name);
        if (value && !value->empty()) {
            return *value;
        }
    }
    std::optional<std::string> home = environmentVariable("HOME");
    if (home && !home->empty()) {
        return std::filesystem::path(*home) / ".config";
    }
    return ".";
}

}  // namespace velmora::platform
