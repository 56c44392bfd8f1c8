/*
 * Measures programs that open windows: how long each takes to reach a visible state, and how much
 * memory or CPU its whole process tree uses. The X server comes first, because its constructor
 * puts DISPLAY into the environment that later started programs inherit. Each run then starts a
 * program, polls the caller's predicates against one clock, weighs the tree through /proc while it
 * still lives, and stops it. The samples of all runs are reduced to medians at the end. Process
 * ids are the shared currency, with -1 for a program that did not start.
 */
#include "window_measure.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// posix_spawn takes the environment as an argument, so changes made with setenv, DISPLAY among
// them, reach the children through this pointer.
extern "C" char** environ;

namespace velmora::bench {
namespace {

// The fields of a process's /proc stat file from its state on: the name before them may hold
// anything, so they follow its last ')'. Nothing when the process is gone.
std::optional<std::istringstream> statFields(const std::filesystem::path& process) {
    std::ifstream stat(process / "stat");
    std::string line;
    std::getline(stat, line);
    // For "42 (a) b) S 7" the last ')' is the one before " S"; skipping it and the space leaves "S
    // 7". A vanished process gives an empty line and so no ')'. The length check keeps substr from
    // throwing on a line cut short.
    std::size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 > line.size()) {
        return std::nullopt;
    }
    return std::istringstream(line.substr(close + 2));
}

std::map<pid_t, pid_t> parents() {
    std::map<pid_t, pid_t> parentOf;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::string name = entry.path().filename();
        // /proc also holds entries such as "self" and "meminfo"; only names made wholly of digits
        // are processes, and std::stoi below relies on that.
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        if (std::optional<std::istringstream> fields = statFields(entry.path())) {
            char state = 0;
            pid_t parent = 0;
            *fields >> state >> parent;
            parentOf[std::stoi(name)] = parent;
        }
    }
    return parentOf;
}

// `root` and every process below it.
std::vector<pid_t> processTree(pid_t root) {
    std::map<pid_t, pid_t> parentOf = parents();
    // The list grows while it is walked, so the loop uses an index: push_back may invalidate
    // iterators. With parents 20→10 and 30→20 and root 10, it becomes {10}, {10, 20}, {10, 20,
    // 30}. The root is listed even if it has already gone.
    std::vector<pid_t> tree{root};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (const auto& [pid, parent] : parentOf) {
            if (parent == tree[i]) {
                tree.push_back(pid);
            }
        }
    }
    return tree;
}

// Proportional set size of `root` and all its descendants, in MiB.
double treePssMiB(pid_t root) {
    double kib = 0;
    // PSS divides each shared page among the processes that map it, so the sum over the tree does
    // not count shared memory several times. A process whose file cannot be read adds nothing.
    for (pid_t pid : processTree(root)) {
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        std::string line;
        while (std::getline(rollup, line)) {
            // The colon keeps out longer names such as "Pss_Anon:". std::stod skips the padding
            // and stops before the unit.
            if (line.starts_with("Pss:")) {
                kib += std::stod(line.substr(4));
                break;
            }
        }
    }
    return kib / 1024;
}

// Sorts its own copy, so the caller's samples keep their order. Needs at least one value. Five
// values give the third smallest; an even count gives the upper of the middle two, index 2 of
// four.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

pid_t startProgram(const std::vector<std::string>& command) {
    // The pointers borrow the strings of `command`, which outlive the call. The first one is used
    // as a path, without a search through PATH, and the list must end in a null pointer.
    std::vector<char*> argv;
    for (const std::string& part : command) {
        argv.push_back(const_cast<char*>(part.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The demo machine's listening sockets are not the program's: a program that outlived a
    // failed run would hold the demo's port for the next.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = -1;
    // posix_spawn returns an error number rather than setting -1, and `pid` cannot be relied on
    // after a failure, so it is reset.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::map<pid_t, double> treeCpuSeconds(pid_t root) {
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    std::map<pid_t, double> used;
    for (pid_t pid : processTree(root)) {
        std::optional<std::istringstream> fields =
            statFields(std::filesystem::path("/proc") / std::to_string(pid));
        // A process may end between the listing of the tree and this read; it is then left out of
        // the result instead of counting as zero.
        if (!fields) {
            continue;
        }
        // The state, fields 4 to 13, then user and system time in ticks.
        std::string field;
        for (int skipped = 0; skipped < 11; ++skipped) {
            *fields >> field;
        }
        unsigned long long user = 0;
        unsigned long long system = 0;
        if (*fields >> user >> system) {
            // At 100 ticks a second, 250 user and 50 system ticks make 3.0 seconds.
            used[pid] = static_cast<double>(user + system) / ticks;
        }
    }
    return used;
}

void stop(pid_t pid) {
    // -1 stands for a program that never started; kill(-1) would signal every process.
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    int status = 0;
    // Blocks until the program has ended, and reaps it so that no zombie stays behind in /proc.
    // This works only for a child of this process.
    waitpid(pid, &status, 0);
}

namespace {

// Starts Xvfb on a display number that nobody holds; its process, or -1 when none could be
// started. `display` gets its name (":123").
pid_t startVirtualDisplay(int width, int height, std::string& display) {
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Gives 100 to 899, away from the low numbers that desktop sessions usually take.
        int number = 100 + static_cast<int>(random() % 800);
        // Appending rather than prefixing a literal: GCC 12 at -O3 reports a false -Wrestrict
        // for "literal" + std::string.
        const std::string digits = std::to_string(number);
        std::string socket = std::string("/tmp/.X11-unix/X").append(digits);
        // Either the socket or the lock file marks the number as taken; such a number uses up one
        // of the eight attempts.
        if (std::filesystem::exists(socket) ||
            std::filesystem::exists(std::string("/tmp/.X").append(digits).append("-lock"))) {
            continue;
        }
        display = std::string(":").append(digits);
        pid_t pid = startProgram({XVFB, display, "-screen", "0",
                                  std::to_string(width) + "x" + std::to_string(height) + "x24",
                                  "-nolisten", "tcp"});
        // The socket appears once the server is listening, so it serves as the sign of readiness.
        // The wait ends after 100 steps of 100 ms, about 10 seconds.
        for (int wait = 0; wait < 100 && !std::filesystem::exists(socket); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (std::filesystem::exists(socket)) {
            return pid;
        }
        stop(pid);
    }
    return -1;
}

}  // namespace

VirtualScreen::VirtualScreen(int width, int height) {
    std::string display;
    xvfb_ = startVirtualDisplay(width, height, display);
    if (xvfb_ < 0) {
        throw std::runtime_error("no virtual X server");
    }
    // Must come before gtk_init_check, which reads DISPLAY to find its server.
    setenv("DISPLAY", display.c_str(), 1);
    if (!gtk_init_check(nullptr, nullptr)) {
        // A constructor that throws gets no destructor call, so the server has to be stopped here.
        stop(xvfb_);
        throw std::runtime_error("cannot open " + display);
    }
    root_ = gdk_get_default_root_window();
}

VirtualScreen::~VirtualScreen() {
    stop(xvfb_);
}

std::map<std::string, MilestoneMedians> compareWindowsAt(
    const std::vector<WindowVariant>& variants, int runs, const std::vector<Milestone>& milestones,
    const std::function<void(const WindowVariant&)>& prepare, std::chrono::seconds limit,
    bool& complete) {
    using Clock = std::chrono::steady_clock;
    // Keyed by variant name, then indexed by milestone, then by run. Variants therefore need
    // distinct names, or their samples would mix.
    std::map<std::string, std::vector<std::vector<double>>> times;
    std::map<std::string, std::vector<double>> memory;
    for (int run = 0; run < runs; ++run) {
        for (const WindowVariant& variant : variants) {
            // An empty std::function throws when called, and compareWindows passes one.
            if (prepare) {
                prepare(variant);
            }
            std::vector<std::vector<double>>& variantTimes = times[variant.name];
            // Only the first run changes the size; later runs keep the samples already gathered.
            variantTimes.resize(milestones.size());
            const Clock::time_point start = Clock::now();
            pid_t pid = startProgram(variant.command);
            for (std::size_t m = 0; m < milestones.size(); ++m) {
                bool reached = false;
                // Every milestone counts from the same `start`, so the limit covers them together:
                // with 20 s, a first milestone reached at 15 s leaves 5 s for the next. The pause
                // between checks makes a time up to about 10 ms late, plus the check itself.
                while (pid >= 0 && !reached && Clock::now() - start < limit) {
                    reached = milestones[m].reached(variant);
                    if (!reached) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    }
                }
                if (!reached) {
                    std::fprintf(stderr, "%s: %s not within %lld s\n", variant.name.c_str(),
                                 milestones[m].name.c_str(), static_cast<long long>(limit.count()));
                    complete = false;
                }
                // A missed milestone still adds the time elapsed so far, which keeps one sample
                // per run; `complete` is what tells the caller about the miss.
                variantTimes[m].push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
            // Let the first calls settle before weighing the tree.
            std::this_thread::sleep_for(std::chrono::seconds(2));
            // Has to happen before the stop, since the figures in /proc go with the processes. A
            // program that did not start adds 0.
            memory[variant.name].push_back(pid >= 0 ? treePssMiB(pid) : 0);
            if (pid >= 0) {
                stop(pid);
            }
            // The screen must be empty again before the next run looks at it.
            const Clock::time_point stopped = Clock::now();
            // A window left on screen would satisfy the next run's first check at once. Without
            // milestones there is nothing to look for, and the wait is skipped.
            while (!milestones.empty() && milestones.front().reached(variant)) {
                if (Clock::now() - stopped >= limit) {
                    std::fprintf(stderr, "%s: still shown %lld s after it was stopped\n",
                                 variant.name.c_str(), static_cast<long long>(limit.count()));
                    complete = false;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }
    std::map<std::string, MilestoneMedians> medians;
    std::printf("%-34s", ("variant (median of " + std::to_string(runs) + ")").c_str());
    for (const Milestone& milestone : milestones) {
        std::printf(" %18s", milestone.name.c_str());
    }
    std::printf(" %10s\n", "PSS, MiB");
    for (const WindowVariant& variant : variants) {
        MilestoneMedians found;
        std::printf("%-34s", variant.name.c_str());
        // Goes through the milestones in the order given, so the medians line up with the printed
        // headings.
        for (std::vector<double>& milestoneTimes : times[variant.name]) {
            found.milliseconds.push_back(median(milestoneTimes));
            std::printf(" %18.0f", found.milliseconds.back());
        }
        found.pssMiB = median(memory[variant.name]);
        std::printf(" %10.1f\n", found.pssMiB);
        medians[variant.name] = found;
    }
    return medians;
}

std::map<std::string, WindowMedians> compareWindows(const std::vector<WindowVariant>& variants,
                                                    int runs, const std::function<bool()>& shown,
                                                    std::chrono::seconds limit,
                                                    const std::string& timeColumn, bool& complete) {
    // Holding `shown` by reference is enough, because the milestones are used only within this
    // call.
    const std::vector<Milestone> milestones{
        {timeColumn, [&shown](const WindowVariant&) { return shown(); }}};
    std::map<std::string, WindowMedians> medians;
    for (const auto& [name, found] :
         compareWindowsAt(variants, runs, milestones, {}, limit, complete)) {
        // Exactly one milestone was passed, so front() exists and is the only time.
        medians[name] = {found.milliseconds.front(), found.pssMiB};
    }
    return medians;
}

}  // namespace velmora::bench
