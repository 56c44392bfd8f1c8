#include "server_table.hpp"

#include <algorithm>
#include <array>

#include "core/utf8.hpp"

namespace velmora::cli {
namespace {

constexpr std::size_t columns = 8;
using Row = std::array<std::string, columns>;

// C0 and C1 controls let text move the cursor or rewrite the screen (U+009B starts a control
// sequence as ESC [ does); the bidirectional overrides and isolates reorder what follows them,
// so a row can show other values than it holds.
bool rewritesTheScreen(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// Text from the manifest or a game server goes to a terminal: each character that could change
// how the table reads becomes U+FFFD, as does invalid UTF-8.
std::string printable(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const CodePoint c = codePointAt(text, at);
        if (c.length == 0 || rewritesTheScreen(c.value)) {
            out += replacementCharacter;
        } else {
            out.append(text, at, c.length);
        }
        at += std::max<std::size_t>(c.length, 1);
    }
    return out;
}

std::size_t displayWidth(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t at = 0; at < text.size(); ++width) {
        at += std::max<std::size_t>(1, utf8SequenceLength(text, at));
    }
    return width;
}

}  // namespace

std::string serverTable(const std::vector<ServerStatus>& servers) {
    std::vector<Row> rows{
        {"Сервер", "Категория", "В сети", "Игроки", "Очередь", "Время", "Пинг, мс", "Карта"}};
    for (const ServerStatus& server : servers) {
        rows.push_back({printable(server.Label), printable(server.Category),
                        server.Online ? "да" : "нет",
                        std::to_string(server.Players) + "/" + std::to_string(server.Max),
                        server.Online ? std::to_string(server.Queue) : "-",
                        server.Online && !server.TimeOfDay.empty() ? server.TimeOfDay : "-",
                        server.Online ? std::to_string(server.PingMs) : "-",
                        printable(server.Online ? server.Map : server.Error)});
    }
    std::array<std::size_t, columns> widths{};
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < columns; ++i) {
            widths[i] = std::max(widths[i], displayWidth(row[i]));
        }
    }
    std::string table;
    for (const Row& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < columns; ++i) {
            line += row[i];
            if (i + 1 < columns) {
                line += std::string(widths[i] - displayWidth(row[i]) + 2, ' ');
            }
        }
        table += line + "\n";
    }
    return table;
}

}  // namespace velmora::cli
