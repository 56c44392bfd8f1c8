// Start-up of the launcher against a bare WebKitGTK window showing the same page, in one run on
// a virtual X server of its own: the time from starting the process to the page's first paint,
// and the memory (PSS) of the whole process tree (UI, web and network processes) once loaded.
// Targets: at most 1.2 times the bare window's time, and at most the bare window's memory plus
// 15 MB.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtk/gtk.h>

#include "window_measure.hpp"

namespace {

using namespace velmora::bench;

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

}  // namespace

int main() {
    std::filesystem::path home =
        std::filesystem::temp_directory_path() /
        ("velmora-startup-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(home);
    // A home of its own, so the launcher meets no Steam, game or Discord of this machine.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    setenv("AppData", home.c_str(), 1);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);

    std::string display;
    pid_t xvfb = startVirtualDisplay(screenWidth, screenHeight, display);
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
