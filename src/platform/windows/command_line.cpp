/*
 * Takes the program's arguments from the process's own wide command line, not from the parameters,
 * starting at index 1 to leave out the program name; a failed split gives an empty list.
 */
#include "platform/command_line.hpp"

#include <windows.h>

#include <shellapi.h>

#include "platform/windows/wide_text.hpp"

namespace velmora::platform {

std::vector<std::string> commandLineArguments(int, char**) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (wide == nullptr) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(fromWide(wide[i]));
    }
    LocalFree(wide);
    return arguments;
}

}  // namespace velmora::platform
