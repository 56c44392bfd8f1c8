#include "steam/game_process.hpp"

#include "platform/processes.hpp"

namespace velmora {

std::vector<std::uint32_t> dayzPIDs() {
    return platform::processIdsNamed("DayZ_x64.exe");
}

Status stopGame() {
    Status first;
    for (std::uint32_t id : dayzPIDs()) {
        if (Status ended = platform::terminateProcess(id); !ended && first) {
            first = ended;
        }
    }
    return first;
}

}  // namespace velmora
