#include "steam/game_process.hpp"

namespace velmora {
namespace {

constexpr std::string_view gameImage = "DayZ_x64.exe";

}  // namespace

std::vector<std::uint32_t> dayzPIDs(const ProcessControl& processes) {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id : processes.idsNamed(gameImage)) {
        if (processes.owner(id) == platform::ProcessOwner::currentUser) {
            ids.push_back(id);
        }
    }
    return ids;
}

Status stopGame(const ProcessControl& processes) {
    Status first;
    // Each process is judged again where it is ended: whatever it became since the list was
    // read, only the player's own is ended, and one that has gone is stopped already.
    for (std::uint32_t id : processes.idsNamed(gameImage)) {
        if (Result<platform::ProcessOwner> ended = processes.terminateOwn(id); !ended && first) {
            first = ended.failure();
        }
    }
    return first;
}

}  // namespace velmora
