// The first list of live servers: the time from starting the launcher to the moment its window
// shows the first of the demo community's servers answering (its green status dot painted) and to
// the moment it shows the last one that answers, with every server answering and with one of the
// four silent (down for maintenance: it takes the query's datagrams and answers none), against a
// bare WebKitGTK window showing the same page, which lists its four sample servers with no back
// end at all (the page's sample mode shows them after 350 ms); and the memory (PSS) of each whole
// process tree (UI, web and network processes) once the list is shown. One run on a virtual X
// server of its own, with the demo machine in this process at the launcher's built-in address (the
// dev and release default, 127.0.0.1:8443). The launcher must trust the demo's CA: configure with
// -DextraCaFile=PATH, where this program writes it.
//
//   first_list_bench [EARLIER_LAUNCHER]
//
// EARLIER_LAUNCHER, another build of the launcher made with the same settings (an earlier
// version, say), is measured in the same run, beside this one. Every launcher run shares one
// settings folder, so from the second run on the launcher finds the manifest kept by the one
// before, as a player's does.
#include <X11/Xlib.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gdk/gdkx.h>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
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
// The launcher's window (and the bare one) as it opens.
constexpr int windowWidth = 1120;
constexpr int windowHeight = 760;
// The height each window is given as soon as it shows: at the first one, the chosen card's mod
// list and the cards' tags push the last card's dot under the action bar.
constexpr int shownHeight = 880;
constexpr int windowX = (screenWidth - windowWidth) / 2;
constexpr int windowY = (screenHeight - shownHeight) / 2;
constexpr std::size_t listedServers = 4;
// The server that the silent variants find down: one in the middle of the list.
constexpr std::size_t silentServer = 1;
constexpr std::string_view silentSuffix = ", one silent";

// The online status dot's colour (the theme's --ok, #4ccf6a).
bool statusGreen(const guchar* pixel) {
    return std::abs(pixel[0] - 0x4c) < 24 && std::abs(pixel[1] - 0xcf) < 24 &&
           std::abs(pixel[2] - 0x6a) < 24;
}

// Makes every window of the opening size on the screen `shownHeight` tall, at the same place;
// every variant alike, so that all four cards are in sight. There is no window manager to ask.
void growWindows(GdkWindow* root) {
    GdkDisplay* gdkDisplay = gdk_window_get_display(root);
    Display* display = GDK_DISPLAY_XDISPLAY(gdkDisplay);
    // A window may go between the listing and the look at it.
    gdk_x11_display_error_trap_push(gdkDisplay);
    Window rootWindow = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, GDK_WINDOW_XID(root), &rootWindow, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable && attributes.width == windowWidth &&
                attributes.height == windowHeight) {
                XMoveResizeWindow(display, children[i], windowX, windowY, windowWidth, shownHeight);
            }
        }
        XFree(children);
    }
    XFlush(display);
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
}

// How many online status dots the window shows: separate runs of rows holding a solid green
// 3x3 block, which a dot (9 pixels wide) has and a line of green text has not.
std::size_t onlineDots(GdkWindow* root) {
    growWindows(root);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, windowX, windowY, windowWidth, shownHeight);
    if (shot == nullptr) {
        return 0;
    }
    const guchar* pixels = gdk_pixbuf_read_pixels(shot);
    const int stride = gdk_pixbuf_get_rowstride(shot);
    const int channels = gdk_pixbuf_get_n_channels(shot);
    auto green = [&](int x, int y) { return statusGreen(pixels + y * stride + x * channels); };
    std::size_t dots = 0;
    bool inDot = false;
    for (int y = 1; y + 1 < shownHeight; ++y) {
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

int main(int argc, char** argv) {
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

        std::vector<WindowVariant> variants{
            {"launcher", {LAUNCHER}},
            {"launcher" + std::string(silentSuffix), {LAUNCHER}},
        };
        if (argc > 1) {
            variants.push_back({"earlier launcher", {argv[1]}});
            variants.push_back({"earlier launcher" + std::string(silentSuffix), {argv[1]}});
        }
        variants.push_back({"bare window, sample list", {BARE_WINDOW}});
        variants.push_back({"bare window, compositing off", {BARE_WINDOW, "never"}});
        auto silent = [](const WindowVariant& variant) {
            return variant.name.ends_with(silentSuffix);
        };
        bool complete = true;
        std::map<std::string, MilestoneMedians> medians;
        {
            const VirtualScreen screen(screenWidth, screenHeight);
            GdkWindow* root = screen.root();
            const std::vector<Milestone> milestones{
                {"first live card, ms",
                 [root](const WindowVariant&) { return onlineDots(root) >= 1; }},
                {"last live card, ms",
                 [root, silent](const WindowVariant& variant) {
                     return onlineDots(root) >= listedServers - (silent(variant) ? 1 : 0);
                 }},
            };
            medians = compareWindowsAt(
                variants, runsPerVariant, milestones,
                [&demo, silent](const WindowVariant& variant) {
                    demo->silenceServer(silent(variant) ? std::optional(silentServer)
                                                        : std::nullopt);
                },
                std::chrono::seconds(30), complete);
        }
        status = complete ? 0 : 1;

        const MilestoneMedians bare = medians["bare window, sample list"];
        for (const WindowVariant& variant : variants) {
            if (variant.name.starts_with("bare window")) {
                continue;
            }
            const MilestoneMedians found = medians[variant.name];
            std::printf("%-30s against the bare window: first %.2fx, last %.2fx, memory %+.1f MiB",
                        variant.name.c_str(), found.milliseconds[0] / bare.milliseconds[0],
                        found.milliseconds[1] / bare.milliseconds[1], found.pssMiB - bare.pssMiB);
            const std::string earlier = "earlier " + variant.name;
            if (medians.contains(earlier)) {
                const MilestoneMedians before = medians[earlier];
                std::printf("; against the earlier launcher: first %.2fx, last %.2fx",
                            found.milliseconds[0] / before.milliseconds[0],
                            found.milliseconds[1] / before.milliseconds[1]);
            }
            std::printf("\n");
        }
    } catch (const std::exception& failure) {
        std::cerr << "first_list_bench: " << failure.what() << "\n";
        status = 1;
    }
    std::filesystem::remove_all(work);
    return status;
}
