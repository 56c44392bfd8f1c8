#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace velmora::platform {

// Ids of the running processes whose executable file name is `imageName` without regard to
// ASCII letter case, in the order of the system's process list, whoever runs them; none when
// the list cannot be had. Windows reads a Toolhelp snapshot; Linux reads /proc, where a process
// counts when its name (comm) or the file name of the first word of its command line matches
// (so a program that Wine or Proton runs is found by its Windows name), and an ended process
// that its parent has not yet collected does not count.
std::vector<std::uint32_t> processIdsNamed(std::string_view imageName);

// Whether process `id` runs now as `imageName`, by the same rule as processIdsNamed, looking at
// that one process alone: far cheaper than reading the whole list. False for an id that names
// no process, or one that ended.
bool processRunsAs(std::uint32_t id, std::string_view imageName);

// Waits until process `id` ends, at most `limit`, without using the processor meanwhile: true
// when it has ended (or no process has that id), false when the limit passed first. Linux waits
// on a pidfd, Windows on the process handle. Where the system cannot wait on the process, it
// waits out the limit and answers false.
bool waitForProcessEnd(std::uint32_t id, std::chrono::milliseconds limit);

// Who runs a process, as far as this process may tell.
enum class ProcessOwner {
    currentUser,  // the user who runs this process
    otherUser,    // anyone else, or a process that cannot be looked into
    ended,        // no process has that id any more
};

// Linux compares the process's real user id with this process's; Windows compares the user of
// the process's token with the user of this process's token.
ProcessOwner processOwner(std::uint32_t id);

// Ends process `id` at once when the current user runs it, and does not wait for it: Linux sends
// SIGKILL, Windows terminates it with exit code 1. The owner is judged on the same handle that
// ends the process (a pidfd on Linux, a process handle on Windows), so an id that another
// process took in the meantime is never ended. Answers whom the process belonged to at that
// moment: `currentUser` (it was ended), `otherUser` (left alone) or `ended` (it had ended
// before). Fails with the system's text when the current user's process cannot be ended.
Result<ProcessOwner> terminateOwnProcess(std::uint32_t id);

}  // namespace velmora::platform
