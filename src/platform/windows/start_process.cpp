#include "platform/start_process.hpp"

#include <windows.h>

#include <system_error>

#include "platform/system_error.hpp"
#include "platform/windows/wide_text.hpp"

namespace velmora::platform {
namespace {

// One argument as CommandLineToArgvW and the C runtime read it back: quoted when it is empty or
// holds white space or a quote; inside quotes a quote is escaped with a backslash, and the
// backslashes directly before a quote or before the closing quote are doubled. Backslashes
// anywhere else stand for themselves.
void appendArgument(std::wstring& line, std::wstring_view argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

}  // namespace

Status startDetached(const std::filesystem::path& program,
                     const std::filesystem::path& workingFolder,
                     const std::vector<std::string>& arguments) {
    // The program's own name is read back up to the next quote, with no escapes; a Windows
    // path holds no quote.
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    for (const std::string& argument : arguments) {
        commandLine += L' ';
        appendArgument(commandLine, toWide(argument));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // A program given by its name alone is searched for as CreateProcessW searches.
    const wchar_t* application = program.has_parent_path() ? program.c_str() : nullptr;
    // CreateProcessW may write into the command line; it is our own copy.
    if (!CreateProcessW(application, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workingFolder.c_str(), &startup, &process)) {
        return systemFailure(static_cast<int>(GetLastError()));
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {};
}

}  // namespace velmora::platform
