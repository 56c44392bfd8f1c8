#pragma once

// What the window benchmarks share: a virtual X server of their own, the runs of windows
// against each other, timed until something shows and weighed with their whole process tree,
// and the CPU time of such a tree.

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

#include <gtk/gtk.h>

namespace velmora::bench {

struct WindowVariant {
    std::string name;
    std::vector<std::string> command;
};

struct WindowMedians {
    double milliseconds = 0;
    double pssMiB = 0;
};

// A moment each run of a window is timed to, from its start: `reached` tells whether the window
// of that variant shows it.
struct Milestone {
    std::string name;
    std::function<bool(const WindowVariant&)> reached;
};

struct MilestoneMedians {
    std::vector<double> milliseconds;  // one per milestone, in their order
    double pssMiB = 0;
};

// Runs each variant `runs` times, interleaved so that a slow moment of the machine hits every
// variant alike: `prepare` sets the scene for it, then it is started and timed to each milestone
// in turn (each at most `limit` from the start), its process tree weighed 2 s after the last,
// stopped, and waited for until the first milestone no longer holds (at most `limit` again).
// Prints the medians, a column per milestone, and returns them by variant name; `complete`
// turns false when a run missed a milestone or never went.
std::map<std::string, MilestoneMedians> compareWindowsAt(
    const std::vector<WindowVariant>& variants, int runs, const std::vector<Milestone>& milestones,
    const std::function<void(const WindowVariant&)>& prepare, std::chrono::seconds limit,
    bool& complete);

// The same with one milestone, `shown()`, under the heading `timeColumn`.
std::map<std::string, WindowMedians> compareWindows(const std::vector<WindowVariant>& variants,
                                                    int runs, const std::function<bool()>& shown,
                                                    std::chrono::seconds limit,
                                                    const std::string& timeColumn, bool& complete);

// Starts `command` with this process's environment and its output thrown away; -1 on failure.
pid_t startProgram(const std::vector<std::string>& command);

// Ends a program with SIGTERM and waits for it; nothing for a pid of a program that never
// started (-1).
void stop(pid_t pid);

// The CPU time (user and system) that `root` and each of its descendants have used so far, in
// seconds, by process id.
std::map<pid_t, double> treeCpuSeconds(pid_t root);

// Xvfb on a display number that nobody holds, with a screen of this size, named by DISPLAY for
// the windows this process starts, and GTK opened on it to watch them; the server ends with the
// object. Throws std::runtime_error when no server starts or GTK cannot open it.
class VirtualScreen {
  public:
    VirtualScreen(int width, int height);
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    GdkWindow* root() const { return root_; }

  private:
    pid_t xvfb_ = -1;
    GdkWindow* root_ = nullptr;
};

}  // namespace velmora::bench
