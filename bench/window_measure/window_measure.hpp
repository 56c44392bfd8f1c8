#pragma once

// What the window benchmarks share: programs started and stopped again, a virtual X server of
// their own, the memory of a whole process tree, and the median of the runs.

#include <string>
#include <sys/types.h>
#include <vector>

namespace velmora::bench {

// Starts `command` with this process's environment and its output thrown away; -1 on failure.
pid_t spawn(const std::vector<std::string>& command);

// Ends the program with SIGTERM and waits for it.
void stop(pid_t pid);

// Starts Xvfb on a display number that nobody holds, with a screen of this size; its process,
// or -1 when none could be started. `display` gets its name (":123").
pid_t startVirtualDisplay(int width, int height, std::string& display);

// Proportional set size of `root` and all its descendants, in MiB.
double treePssMiB(pid_t root);

double median(std::vector<double> values);

}  // namespace velmora::bench
