#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace velmora::platform {

// Ids of the running processes whose executable file name is `imageName` without regard to
// ASCII letter case, in the order of the system's process list; none when the list cannot be
// had. Windows reads a Toolhelp snapshot; Linux reads /proc, where a process counts when its
// name (comm) or the file name of the first word of its command line matches (so a program that
// Wine or Proton runs is found by its Windows name), and an ended process that its parent has
// not yet collected does not count.
std::vector<std::uint32_t> processIdsNamed(std::string_view imageName);

// Ends a process at once, without waiting for it: Windows opens it with the terminate right
// only, not inheritable, and terminates it with exit code 1; Linux sends SIGKILL. Fails with the
// system's text.
Status terminateProcess(std::uint32_t id);

}  // namespace velmora::platform
