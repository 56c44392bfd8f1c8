#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "core/result.hpp"
#include "platform/processes.hpp"

namespace velmora {

// The running game is the player's own: a process named "DayZ_x64.exe" in any letter case
// (under Proton the game's process bears the same name) that runs as the current user. Another
// user's game on the same machine is neither counted nor stopped, and a game that ends between
// the look at the process list and the stop counts as stopped. One rule for every system; the
// system's processes come through this seam, which tests fill with a table of their own.
struct ProcessControl {
    std::function<std::vector<std::uint32_t>(std::string_view imageName)> idsNamed =
        platform::processIdsNamed;
    std::function<bool(std::uint32_t, std::string_view imageName)> runsAs = platform::processRunsAs;
    std::function<platform::ProcessOwner(std::uint32_t)> owner = platform::processOwner;
    std::function<Result<platform::ProcessOwner>(std::uint32_t)> terminateOwn =
        platform::terminateOwnProcess;
    std::function<bool(std::uint32_t, std::chrono::milliseconds)> waitForEnd =
        platform::waitForProcessEnd;
    std::function<void(std::chrono::milliseconds)> pause = [](std::chrono::milliseconds span) {
        std::this_thread::sleep_for(span);
    };
};

// Ids of the player's running game processes; none when the list cannot be had.
std::vector<std::uint32_t> dayzPIDs(const ProcessControl& processes = {});

// The running check that the window repeats every few seconds for hours beside the game. It
// remembers the game processes it found last and, while one of them still runs as the game and
// is the player's own, answers from that process alone; the whole process list is read again
// only when none does. The same answers as dayzPIDs, at a fraction of the cost while the game
// runs. Safe to call from several threads.
class GameWatch {
  public:
    explicit GameWatch(ProcessControl processes = {});
    bool running();

    // Answers whether the game runs as soon as that is no longer `wasRunning`, or when `limit`
    // has passed. While the game runs it waits on the game's own process, at no cost; while it
    // does not, it looks again every `every`.
    bool changeFrom(bool wasRunning, std::chrono::milliseconds limit,
                    std::chrono::milliseconds every);

  private:
    // The game's processes now, remembered for the next look.
    std::vector<std::uint32_t> look();

    const ProcessControl processes_;
    std::mutex mutex_;
    std::vector<std::uint32_t> known_;
};

// Ends every process of the player's game without waiting for them. Goes on after a process
// that cannot be ended and returns the first error; no game running is success.
Status stopGame(const ProcessControl& processes = {});

}  // namespace velmora
