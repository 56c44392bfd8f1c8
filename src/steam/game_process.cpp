/*
 * Finds, watches and stops the player's game through the functions of ProcessControl. GameWatch
 * keeps the ids of its last full search in `known_`, guarded by `mutex_`; running and changeFrom
 * both go through look, which alone touches them. stopGame uses no remembered ids and reads the
 * process list itself.
 */
#include "steam/game_process.hpp"

#include <algorithm>
#include <utility>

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

GameWatch::GameWatch(ProcessControl processes) : processes_(std::move(processes)) {}

std::vector<std::uint32_t> GameWatch::look() {
    std::lock_guard lock(mutex_);
    // The system may give an ended process's id to another one, so name and owner are both checked
    // again before a remembered id is believed.
    for (std::uint32_t id : known_) {
        if (processes_.runsAs(id, gameImage) &&
            processes_.owner(id) == platform::ProcessOwner::currentUser) {
            return {id};
        }
    }
    known_ = dayzPIDs(processes_);
    return known_;
}

bool GameWatch::running() {
    return !look().empty();
}

bool GameWatch::changeFrom(bool wasRunning, std::chrono::milliseconds limit,
                           std::chrono::milliseconds every) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        // The lock is held only inside look, so other threads can call running during the waits
        // below.
        const std::vector<std::uint32_t> game = look();
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // With wasRunning true an empty list is the change; with false, a non-empty one.
        if (game.empty() == wasRunning || left.count() <= 0) {
            return !game.empty();
        }
        if (!game.empty()) {
            // The result is not needed: the next round looks again whether the process ended or
            // the time ran out.
            processes_.waitForEnd(game.front(), left);
        } else {
            processes_.pause(std::min(left, every));
        }
    }
}

Status stopGame(const ProcessControl& processes) {
    Status first;
    // Each process is judged again where it is ended: whatever it became since the list was
    // read, only the player's own is ended, and one that has gone is stopped already.
    for (std::uint32_t id : processes.idsNamed(gameImage)) {
        // `first` tests true while it still holds success, so later failures do not replace the
        // earliest.
        if (Result<platform::ProcessOwner> ended = processes.terminateOwn(id); !ended && first) {
            first = ended.failure();
        }
    }
    return first;
}

}  // namespace velmora
