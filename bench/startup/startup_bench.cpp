// Start-up of the launcher against a bare WebKitGTK window showing the same page, in one run on
// a virtual X server of its own: the time from starting the process to the page's first paint,
// and the memory (PSS) of the whole process tree (UI, web and network processes) once loaded.
// Targets: at most 1.2 times the bare window's time, and at most the bare window's memory plus
// 15 MB.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtk/gtk.h>

extern "C" char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int runsPerVariant = 5;
constexpr int screenWidth = 1280;
constexpr int screenHeight = 900;
// A pixel of the page's brand mark, top left in the title bar of the centred 1120x760 window:
// orange once the page is painted, black or plain background before.
constexpr int probeX = (screenWidth - 1120) / 2 + 20;
constexpr int probeY = (screenHeight - 760) / 2 + 15;

struct Variant {
    std::string name;
    std::vector<std::string> command;
};

struct Sample {
    double firstPaintMs = 0;
    double pssMiB = 0;
};

pid_t spawn(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& part : command) {
        argv.push_back(const_cast<char*>(part.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void stop(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

bool pagePainted(GdkWindow* root) {
    GdkPixbuf* pixel = gdk_pixbuf_get_from_window(root, probeX, probeY, 1, 1);
    if (pixel == nullptr) {
        return false;
    }
    const guchar* rgb = gdk_pixbuf_read_pixels(pixel);
    bool orange = rgb[0] > 150 && rgb[1] < 120 && rgb[2] < 60;
    g_object_unref(pixel);
    return orange;
}

std::map<pid_t, pid_t> parents() {
    std::map<pid_t, pid_t> parentOf;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        std::size_t close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        parentOf[std::stoi(name)] = parent;
    }
    return parentOf;
}

// Proportional set size of `root` and all its descendants, in MiB.
double treePssMiB(pid_t root) {
    std::map<pid_t, pid_t> parentOf = parents();
    std::vector<pid_t> tree{root};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (const auto& [pid, parent] : parentOf) {
            if (parent == tree[i]) {
                tree.push_back(pid);
            }
        }
    }
    double kib = 0;
    for (pid_t pid : tree) {
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        std::string line;
        while (std::getline(rollup, line)) {
            if (line.starts_with("Pss:")) {
                kib += std::stod(line.substr(4));
                break;
            }
        }
    }
    return kib / 1024;
}

bool measure(const Variant& variant, GdkWindow* root, Sample& sample) {
    Clock::time_point start = Clock::now();
    pid_t pid = spawn(variant.command);
    if (pid < 0) {
        return false;
    }
    bool painted = false;
    while (Clock::now() - start < std::chrono::seconds(20)) {
        if (pagePainted(root)) {
            painted = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    sample.firstPaintMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // Let the first calls settle before weighing the tree.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    sample.pssMiB = treePssMiB(pid);
    stop(pid);
    // The screen must be black again before the next run looks at it.
    while (pagePainted(root)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return painted;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

pid_t startVirtualDisplay(std::string& display) {
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 8; ++attempt) {
        int number = 100 + static_cast<int>(random() % 800);
        // Appending rather than prefixing a literal: GCC 12 at -O3 reports a false -Wrestrict
        // for "literal" + std::string.
        const std::string digits = std::to_string(number);
        std::string socket = std::string("/tmp/.X11-unix/X").append(digits);
        if (std::filesystem::exists(socket) ||
            std::filesystem::exists(std::string("/tmp/.X").append(digits).append("-lock"))) {
            continue;
        }
        display = std::string(":").append(digits);
        pid_t pid = spawn({XVFB, display, "-screen", "0",
                           std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "x24",
                           "-nolisten", "tcp"});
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

int main() {
    std::filesystem::path home =
        std::filesystem::temp_directory_path() /
        ("velmora-startup-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(home);
    setenv("AppData", home.c_str(), 1);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);

    std::string display;
    pid_t xvfb = startVirtualDisplay(display);
    if (xvfb < 0) {
        std::cerr << "no virtual X server\n";
        return 1;
    }
    setenv("DISPLAY", display.c_str(), 1);
    if (!gtk_init_check(nullptr, nullptr)) {
        std::cerr << "cannot open " << display << "\n";
        stop(xvfb);
        return 1;
    }
    GdkWindow* root = gdk_get_default_root_window();

    const std::vector<Variant> variants{
        {"launcher (compositing off)", {LAUNCHER}},
        {"bare window", {BARE_WINDOW}},
        {"bare window (compositing off)", {BARE_WINDOW, "never"}},
    };
    std::map<std::string, std::vector<Sample>> samples;
    bool complete = true;
    // Interleaved, so a slow moment of the machine hits every variant alike.
    for (int run = 0; run < runsPerVariant; ++run) {
        for (const Variant& variant : variants) {
            Sample sample;
            if (!measure(variant, root, sample)) {
                std::cerr << variant.name << ": no first paint within 20 s\n";
                complete = false;
            }
            samples[variant.name].push_back(sample);
        }
    }
    stop(xvfb);
    std::filesystem::remove_all(home);

    std::map<std::string, std::pair<double, double>> medians;
    std::printf("%-32s %18s %14s\n", "variant (median of 5)", "first paint, ms", "PSS, MiB");
    for (const Variant& variant : variants) {
        std::vector<double> times, memory;
        for (const Sample& sample : samples[variant.name]) {
            times.push_back(sample.firstPaintMs);
            memory.push_back(sample.pssMiB);
        }
        medians[variant.name] = {median(times), median(memory)};
        std::printf("%-32s %18.0f %14.1f\n", variant.name.c_str(), median(times), median(memory));
    }
    for (const char* bare : {"bare window", "bare window (compositing off)"}) {
        auto [launcherTime, launcherMemory] = medians["launcher (compositing off)"];
        auto [bareTime, bareMemory] = medians[bare];
        std::printf(
            "launcher against %-30s time %.2fx (target <= 1.2x), memory %+.1f MiB "
            "(target <= +15 MB)\n",
            bare, launcherTime / bareTime, launcherMemory - bareMemory);
    }
    return complete ? 0 : 1;
}
