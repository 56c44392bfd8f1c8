// The first list of live servers: the time from starting the launcher to the moment its window
// shows the demo community's four servers, each answering (its green status dot painted), against
// a bare WebKitGTK window showing the same page, which lists its four sample servers with no back
// end at all (the page's sample mode shows them after 350 ms); and the memory (PSS) of each whole
// process tree (UI, web and network processes) once the list is shown. One run on a virtual X
// server of its own, with the demo machine in this process at the launcher's built-in address (the
// dev and release default, 127.0.0.1:8443). The launcher must trust the demo's CA: configure with
// -DextraCaFile=PATH, where this program writes it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "demo_site.hpp"
#include "window_measure.hpp"

namespace {

using namespace velmora;
using namespace velmora::bench;

constexpr int runsPerVariant = 5;
constexpr int screenWidth = 1280;
constexpr int screenHeight = 900;
// The launcher's window, centred.
constexpr int windowWidth = 1120;
constexpr int windowHeight = 760;
constexpr int windowX = (screenWidth - windowWidth) / 2;
constexpr int windowY = (screenHeight - windowHeight) / 2;
constexpr std::size_t listedServers = 4;

// The online status dot's colour (the theme's --ok, #4ccf6a).
bool statusGreen(const guchar* pixel) {
    return std::abs(pixel[0] - 0x4c) < 24 && std::abs(pixel[1] - 0xcf) < 24 &&
           std::abs(pixel[2] - 0x6a) < 24;
}

// How many online status dots the window shows: separate runs of rows holding a solid green
// 3x3 block, which a dot (9 pixels wide) has and a line of green text has not.
std::size_t onlineDots(GdkWindow* root) {
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, windowX, windowY, windowWidth, windowHeight);
    if (shot == nullptr) {
        return 0;
    }
    const guchar* pixels = gdk_pixbuf_read_pixels(shot);
    const int stride = gdk_pixbuf_get_rowstride(shot);
    const int channels = gdk_pixbuf_get_n_channels(shot);
    auto green = [&](int x, int y) { return statusGreen(pixels + y * stride + x * channels); };
    std::size_t dots = 0;
    bool inDot = false;
    for (int y = 1; y + 1 < windowHeight; ++y) {
        bool rowHasBlock = false;
        for (int x = 1; x + 1 < windowWidth && !rowHasBlock; ++x) {
            rowHasBlock = green(x - 1, y - 1) && green(x, y - 1) && green(x + 1, y - 1) &&
                          green(x - 1, y) && green(x, y) && green(x + 1, y) &&
                          green(x - 1, y + 1) && green(x, y + 1) && green(x + 1, y + 1);
        }
        dots += rowHasBlock && !inDot ? 1 : 0;
        inDot = rowHasBlock;
    }
    g_object_unref(shot);
    return dots;
}

}  // namespace

int main() {
    if (std::optional<std::string> problem = demoBuildProblem()) {
        std::cerr << "first_list_bench: " << *problem << "\n";
        return 2;
    }
    std::filesystem::path work =
        std::filesystem::temp_directory_path() /
        ("velmora-first-list-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(work);

    int status = 0;
    try {
        const std::unique_ptr<devstack::DemoMachine> demo = startDemoMachine(work);

        const std::vector<WindowVariant> variants{
            {"launcher, demo servers", {LAUNCHER}},
            {"bare window, sample list", {BARE_WINDOW}},
            {"bare window, compositing off", {BARE_WINDOW, "never"}},
        };
        bool complete = true;
        std::map<std::string, WindowMedians> medians;
        {
            const VirtualScreen screen(screenWidth, screenHeight);
            GdkWindow* root = screen.root();
            medians = compareWindows(
                variants, runsPerVariant, [root] { return onlineDots(root) >= listedServers; },
                std::chrono::seconds(30), "first list, ms", complete);
        }
        status = complete ? 0 : 1;

        const WindowMedians launcher = medians[variants[0].name];
        for (std::size_t i = 1; i < variants.size(); ++i) {
            const WindowMedians bare = medians[variants[i].name];
            std::printf("launcher against %-30s time %.2fx, memory %.2fx (%+.1f MiB)\n",
                        variants[i].name.c_str(), launcher.milliseconds / bare.milliseconds,
                        launcher.pssMiB / bare.pssMiB, launcher.pssMiB - bare.pssMiB);
        }
    } catch (const std::exception& failure) {
        std::cerr << "first_list_bench: " << failure.what() << "\n";
        status = 1;
    }
    std::filesystem::remove_all(work);
    return status;
}
