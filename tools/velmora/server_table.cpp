/*
 * Lays the server list out as text in two passes: the first turns each server into a row of
 * strings and the second pads them to the widest cell of each column. Widths are counted in
 * characters rather than bytes, since the Cyrillic headings take two bytes a letter in UTF-8.
 */
#include "server_table.hpp"

#include <algorithm>
#include <array>

#include "terminal_text.hpp"

namespace velmora::cli {
namespace {

constexpr std::size_t columns = 8;
using Row = std::array<std::string, columns>;

}  // namespace

std::string serverTable(const std::vector<ServerStatus>& servers) {
    // The headings are the first row, so they count towards the widths too.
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
                // The width is the column's maximum, so the subtraction cannot go below zero. "да"
                // in a column 6 wide gets 6 - 2 + 2 = 6 spaces; the last column gets none.
                line += std::string(widths[i] - displayWidth(row[i]) + 2, ' ');
            }
        }
        table += line + "\n";
    }
    return table;
}

}  // namespace velmora::cli
