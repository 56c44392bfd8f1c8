#include "platform/settings_folder.hpp"

#include "platform/environment_variables.hpp"
#include "platform/windows/wide_text.hpp"

namespace velmora::platform {

std::filesystem::path settingsFolder() {
    std::optional<std::string> appData = environmentVariable("AppData");
    if (appData && !appData->empty()) {
        // Built from UTF-16: a narrow path would go through the ANSI code page.
        return std::filesystem::path(toWide(*appData));
    }
    return ".";
}

}  // namespace velmora::platform
