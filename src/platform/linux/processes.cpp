#include "platform/processes.hpp"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>

#include "core/text.hpp"

namespace velmora::platform {
namespace {

// The start of a /proc file; every field read here sits in its first few hundred bytes.
std::string head(const std::filesystem::path& file, std::size_t limit) {
    std::ifstream in(file, std::ios::binary);
    std::string text(limit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(limit));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

bool ended(const std::filesystem::path& process) {
    // "pid (name) S ...": the name may hold anything, so the state follows its last ')'.
    std::string stat = head(process / "stat", 512);
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) {
        return true;
    }
    char state = stat[close + 2];
    return state == 'Z' || state == 'X';
}

bool named(const std::filesystem::path& process, std::string_view imageName) {
    std::string comm = head(process / "comm", 256);
    if (!comm.empty() && comm.back() == '\n') {
        comm.pop_back();
    }
    if (equalsIgnoringAsciiCase(comm, imageName)) {
        return true;
    }
    std::string commandLine = head(process / "cmdline", 4096);
    std::string_view program(commandLine.data(), commandLine.find('\0') == std::string::npos
                                                     ? commandLine.size()
                                                     : commandLine.find('\0'));
    std::size_t separator = program.find_last_of("/\\");
    if (separator != std::string_view::npos) {
        program.remove_prefix(separator + 1);
    }
    return equalsIgnoringAsciiCase(program, imageName);
}

}  // namespace

std::vector<std::uint32_t> processIdsNamed(std::string_view imageName) {
    std::vector<std::uint32_t> ids;
    std::error_code error;
    std::filesystem::directory_iterator entries("/proc", error);
    for (auto end = std::filesystem::directory_iterator(); !error && entries != end;
         entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        std::uint32_t id = 0;
        auto [stop, failed] = std::from_chars(name.data(), name.data() + name.size(), id);
        if (failed != std::errc{} || stop != name.data() + name.size()) {
            continue;
        }
        // A process may end while it is read; its files then read empty and it does not match.
        if (named(entries->path(), imageName) && !ended(entries->path())) {
            ids.push_back(id);
        }
    }
    return ids;
}

Status terminateProcess(std::uint32_t id) {
    if (id == 0 || id > static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max())) {
        return Failure{std::generic_category().message(ESRCH), ErrorKind::notFound};
    }
    if (kill(static_cast<pid_t>(id), SIGKILL) != 0) {
        int error = errno;
        return Failure{std::generic_category().message(error),
                       error == ESRCH ? ErrorKind::notFound : ErrorKind::refused};
    }
    return {};
}

}  // namespace velmora::platform
