/*
 * Joins up to three facts into one text: the distribution's name, the kernel release from uname
 * and a mark for one handheld. The probes are independent, and one that finds nothing drops its
 * part or gives a fixed word, so the caller never has an error to handle. Nothing is cached: each
 * call reads the files again.
 */
#include "platform/system_description.hpp"

#include <algorithm>
#include <string_view>
#include <sys/utsname.h>

#include "platform/read_regular_file.hpp"

namespace velmora::platform {
namespace {

std::string firstLine(const char* path) {
    Result<std::string> text = readRegularFile(path, 4096);
    if (!text) {
        return {};
    }
    return text->substr(0, text->find('\n'));
}

// PRETTY_NAME of os-release, its quotes removed.
std::string distribution() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        Result<std::string> text = readRegularFile(path, 64 * 1024);
        if (!text) {
            continue;
        }
        std::string_view rest = *text;
        while (!rest.empty()) {
            std::string_view line = rest.substr(0, rest.find('\n'));
            // The extra 1 drops the newline as well; min covers a last line without one, where
            // size + 1 would pass the end.
            rest.remove_prefix(std::min(rest.size(), line.size() + 1));
            if (line.starts_with("PRETTY_NAME=")) {
                line.remove_prefix(12);
                // Two characters at least, so that a lone quote is not taken as both opening and
                // closing.
                if (line.size() >= 2 && (line.front() == '"' || line.front() == '\'') &&
                    line.back() == line.front()) {
                    line = line.substr(1, line.size() - 2);
                }
                return std::string(line);
            }
        }
    }
    return "Linux";
}

// Valve's handheld by its board: Jupiter (LCD) and Galileo (OLED).
bool isSteamDeck() {
    if (firstLine("/sys/class/dmi/id/sys_vendor") != "Valve") {
        return false;
    }
    const std::string board = firstLine("/sys/class/dmi/id/product_name");
    return board == "Jupiter" || board == "Galileo";
}

}  // namespace

std::string systemDescription() {
    std::string text = distribution();
    utsname names{};
    if (uname(&names) == 0) {
        text += ", ядро ";
        text += names.release;
    }
    if (isSteamDeck()) {
        text += ", Steam Deck";
    }
    return text;
}

}  // namespace velmora::platform
