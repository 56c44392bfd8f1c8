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
#include <vector>

#include <gtk/gtk.h>

#include "window_measure.hpp"

namespace {

using namespace velmora::bench;

constexpr int runsPerVariant = 5;
constexpr int screenWidth = 1280;
constexpr int screenHeight = 900;
// A pixel of the page's brand mark, top left in the title bar of the centred 1120x760 window:
// orange once the page is painted, black or plain background before.
constexpr int probeX = (screenWidth - 1120) / 2 + 20;
constexpr int probeY = (screenHeight - 760) / 2 + 15;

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

    const std::vector<WindowVariant> variants{
        {"launcher (compositing off)", {LAUNCHER}},
        {"bare window", {BARE_WINDOW}},
        {"bare window (compositing off)", {BARE_WINDOW, "never"}},
    };
    bool complete = true;
    std::map<std::string, WindowMedians> medians;
    try {
        const VirtualScreen screen(screenWidth, screenHeight);
        GdkWindow* root = screen.root();
        medians = compareWindows(
            variants, runsPerVariant, [root] { return pagePainted(root); },
            std::chrono::seconds(20), "first paint, ms", complete);
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << "\n";
        std::filesystem::remove_all(home);
        return 1;
    }
    std::filesystem::remove_all(home);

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
