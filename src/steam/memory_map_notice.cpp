/*
 * Reads the kernel's memory-map limit as text and, when it is a number below gameMemoryMapCount,
 * builds a warning with the commands that raise it. launchNotice finds the file for this system
 * and memoryMapNotice does the rest. The result is only text: an unreadable file gives an empty
 * string, and the launch is not refused here.
 */
#include "steam/memory_map_notice.hpp"

#include <charconv>
#include <fstream>
#include <optional>
#include <string_view>

#include "platform/memory_map_setting.hpp"

namespace velmora {

std::string memoryMapNotice(const std::filesystem::path& countFile) {
    // The kernel writes one number and a line end; anything longer is not that file.
    char buffer[32];
    std::ifstream file(countFile, std::ios::binary);
    // Hitting the end of the file before the buffer is full is the normal case, so the stream
    // state is not tested. gcount tells what arrived, and is 0 when the file did not open.
    file.read(buffer, sizeof buffer);
    std::string_view text(buffer, static_cast<std::size_t>(file.gcount()));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    std::uint64_t count = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    // The whole text must be one number: "65530" gives a notice, "65530x" gives none, and exactly
    // 1048576 counts as enough.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        count >= static_cast<std::uint64_t>(gameMemoryMapCount)) {
        return {};
    }
    const std::string needed = std::to_string(gameMemoryMapCount);
    return "В системе vm.max_map_count = " + std::to_string(count) +
           ", а DayZ под Proton нужно не меньше " + needed +
           ": с меньшим пределом игра может закрыться при запуске. Запуск продолжается.\n"
           "Поднять предел до перезагрузки:\n"
           "sudo sysctl -w vm.max_map_count=" +
           needed +
           "\n"
           "И навсегда:\n"
           "echo vm.max_map_count=" +
           needed + " | sudo tee /etc/sysctl.d/90-max-map-count.conf";
}

std::string launchNotice() {
    std::optional<std::filesystem::path> countFile = platform::memoryMapCountFile();
    return countFile ? memoryMapNotice(*countFile) : std::string();
}

}  // namespace velmora
