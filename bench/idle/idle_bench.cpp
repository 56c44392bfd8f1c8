// What the launcher costs beside the running game: the CPU time of its whole process tree (UI,
// web and network processes) per minute, with the demo's stand-in game running, its window shown
// and then minimised, against a bare WebKitGTK window showing a still page (no script, nothing
// that moves), shown and minimised, in one run on a virtual X server of its own with the demo
// machine in this process at the launcher's built-in address. While the launcher is minimised
// the game ends, and the time until the Discord activity says so shows whether the page's
// running check kept its pace. Targets: minimised, under 120 ms per minute; shown, within 1.5
// times the bare window. The launcher must trust the demo's CA (-DextraCaFile=PATH, where this
// program writes it; the dev preset sets it).
//
// The virtual screen has no window manager, so "minimised" is what one would do on iconifying a
// window: unmap it, which the window's toolkit takes for iconified.
//
// Usage: idle_bench [SECONDS]   (each measurement, 60 by default)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gdk/gdkx.h>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include <gtk/gtk.h>

#include "core/utf8.hpp"
#include "demo_site.hpp"
#include "window_measure.hpp"

namespace {

using namespace velmora;
using namespace velmora::bench;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds launcherSettles{20};
constexpr std::chrono::seconds bareSettles{5};
constexpr std::chrono::seconds minimisedSettles{5};
constexpr std::chrono::seconds presenceLimit{90};

// The viewable top-level window of process `pid`, by the _NET_WM_PID that GTK sets on it.
std::optional<Window> shownWindowOf(Display* display, pid_t pid) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    // A window may vanish between the listing and the look at it (the bare window's own short
    // lived ones do); GDK would end this program on the error that follows.
    GdkDisplay* gdkDisplay = gdk_x11_lookup_xdisplay(display);
    gdk_x11_display_error_trap_push(gdkDisplay);
    struct Untrap {
        GdkDisplay* display;
        ~Untrap() { gdk_x11_display_error_trap_pop_ignored(display); }
    } untrap{gdkDisplay};
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) {
        return std::nullopt;
    }
    std::optional<Window> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type,
                               &format, &items, &after, &data) != Success ||
            data == nullptr) {
            continue;
        }
        const bool ours =
            format == 32 && items == 1 &&
            *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid);
        XFree(data);
        XWindowAttributes attributes{};
        if (ours && XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable) {
            found = children[i];
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// The short name of process `pid` ("WebKitWebProces"), or its id when it has gone.
std::string processName(pid_t pid) {
    std::ifstream comm(std::filesystem::path("/proc") / std::to_string(pid) / "comm");
    std::string name;
    return std::getline(comm, name) ? name : std::to_string(pid);
}

// CPU milliseconds per minute that the tree under `pid` uses over the next `span`, in all and
// by process name, so a figure over its target says which process to look at.
struct TreeCost {
    double total = 0;
    std::map<std::string, double> byProcess;
};

TreeCost cpuPerMinute(pid_t pid, std::chrono::seconds span) {
    std::map<pid_t, double> before = treeCpuSeconds(pid);
    std::this_thread::sleep_for(span);
    TreeCost cost;
    for (const auto& [process, seconds] : treeCpuSeconds(pid)) {
        auto earlier = before.find(process);
        const double perMinute = (seconds - (earlier == before.end() ? 0 : earlier->second)) *
                                 1000 * 60 / static_cast<double>(span.count());
        cost.total += perMinute;
        cost.byProcess[processName(process)] += perMinute;
    }
    return cost;
}

struct WindowCost {
    TreeCost shown;
    TreeCost minimised;
};

// Starts `command`, waits for its window, lets it settle, measures it shown, minimises it and
// measures it again; `whileMinimised` runs before the program is stopped.
WindowCost measureWindow(Display* display, const std::vector<std::string>& command,
                         std::chrono::seconds settle, std::chrono::seconds span,
                         const std::function<void()>& whileMinimised = {}) {
    // Stopped on every way out, a failed measurement included.
    struct Program {
        pid_t pid;
        ~Program() { stop(pid); }
    };
    const Program program{startProgram(command)};
    if (program.pid < 0) {
        throw std::runtime_error("cannot start " + command.front());
    }
    std::optional<Window> window;
    for (const auto limit = Clock::now() + std::chrono::seconds(30);
         !window && Clock::now() < limit;
         std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
        window = shownWindowOf(display, program.pid);
    }
    if (!window) {
        throw std::runtime_error(command.front() + ": no window within 30 s");
    }
    std::this_thread::sleep_for(settle);
    WindowCost cost;
    cost.shown = cpuPerMinute(program.pid, span);
    XUnmapWindow(display, *window);
    XFlush(display);
    std::this_thread::sleep_for(minimisedSettles);
    cost.minimised = cpuPerMinute(program.pid, span);
    if (whileMinimised) {
        whileMinimised();
    }
    return cost;
}

// The Discord frames the launcher sent, with the moment each came.
class FrameLog {
  public:
    void add(const std::string& payload) {
        std::lock_guard guard(lock_);
        frames_.emplace_back(Clock::now(), payload);
    }
    // When the first frame after `since` that holds `text` came; nothing when none came within
    // `limit`.
    std::optional<Clock::time_point> firstAfter(Clock::time_point since, std::string_view text,
                                                std::chrono::seconds limit) const {
        const auto deadline = Clock::now() + limit;
        while (true) {
            {
                std::lock_guard guard(lock_);
                for (const auto& [at, payload] : frames_) {
                    if (at > since && payload.find(text) != std::string::npos) {
                        return at;
                    }
                }
            }
            if (Clock::now() >= deadline) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

  private:
    mutable std::mutex lock_;
    std::vector<std::pair<Clock::time_point, std::string>> frames_;
};

}  // namespace

int main(int argc, char** argv) {
    const std::chrono::seconds span(argc > 1 ? std::atoi(argv[1]) : 60);
    if (span.count() <= 0) {
        std::cerr << "usage: idle_bench [SECONDS]\n";
        return 2;
    }
    if (std::optional<std::string> problem = demoBuildProblem()) {
        std::cerr << "idle_bench: " << *problem << "\n";
        return 2;
    }
    std::filesystem::path work = std::filesystem::temp_directory_path() /
                                 ("velmora-idle-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(work);

    int status = 0;
    try {
        FrameLog frames;
        const std::unique_ptr<devstack::DemoMachine> demo = startDemoMachine(
            work,
            [&frames](const testsupport::FakeDiscordFrame& frame) { frames.add(frame.payload); });

        const VirtualScreen screen(1280, 900);
        Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
        const WindowCost bare =
            measureWindow(display, {BARE_WINDOW, "never", "still"}, bareSettles, span);

        // The game, as the player left it running: started beside the launcher, not by it.
        const Clock::time_point gameStarted = Clock::now();
        const pid_t game = startProgram({pathToUtf8(demo->gameExecutable()), "--stay", "7200"});
        if (game < 0) {
            throw std::runtime_error("cannot start the stand-in game");
        }
        std::optional<double> presenceSeconds;
        const WindowCost launcher = measureWindow(display, {LAUNCHER}, launcherSettles, span, [&] {
            // Any program of this user that stops every DayZ_x64.exe (another launcher, a
            // test) may have ended it meanwhile, which would leave nothing to measure here.
            if (waitpid(game, nullptr, WNOHANG) == game) {
                throw std::runtime_error("the stand-in game was ended by another program");
            }
            if (!frames.firstAfter(gameStarted, "\"timestamps\"", std::chrono::seconds(0))) {
                throw std::runtime_error("the page never showed the game running");
            }
            const Clock::time_point ended = Clock::now();
            kill(game, SIGKILL);
            waitpid(game, nullptr, 0);
            if (std::optional<Clock::time_point> told =
                    frames.firstAfter(ended, "В лаунчере", presenceLimit)) {
                presenceSeconds = std::chrono::duration<double>(*told - ended).count();
            }
        });

        std::printf("CPU of the whole process tree, ms per minute (each over %lld s)\n",
                    static_cast<long long>(span.count()));
        std::printf("%-40s %10s %10s\n", "window", "shown", "minimised");
        const auto row = [](const std::string& label, const TreeCost& shown,
                            const TreeCost& minimised) {
            std::printf("%-40s %10.0f %10.0f\n", label.c_str(), shown.total, minimised.total);
            std::map<std::string, double> seen = minimised.byProcess;
            for (const auto& [name, perMinute] : shown.byProcess) {
                seen.try_emplace(name, 0);
            }
            for (const auto& [name, unused] : seen) {
                const auto part = [&name](const TreeCost& cost) {
                    auto found = cost.byProcess.find(name);
                    return found == cost.byProcess.end() ? 0.0 : found->second;
                };
                std::printf("  %-38s %10.0f %10.0f\n", name.c_str(), part(shown), part(minimised));
            }
        };
        row("launcher, stand-in game running", launcher.shown, launcher.minimised);
        row("bare window, still page", bare.shown, bare.minimised);
        std::printf("launcher shown against the bare window shown: %.2fx (target <= 1.5x)\n",
                    launcher.shown.total / bare.shown.total);
        std::printf("launcher minimised: %.0f ms per minute (target < 120), %.2fx shown\n",
                    launcher.minimised.total, launcher.minimised.total / launcher.shown.total);
        if (presenceSeconds) {
            std::printf(
                "minimised, the Discord activity followed the game's end after %.1f s "
                "(running check every 3 s)\n",
                *presenceSeconds);
        } else {
            std::printf(
                "minimised, the Discord activity did not follow the game's end within "
                "%lld s\n",
                static_cast<long long>(presenceLimit.count()));
            status = 1;
        }
    } catch (const std::exception& failure) {
        std::cerr << "idle_bench: " << failure.what() << "\n";
        status = 1;
    }
    std::filesystem::remove_all(work);
    return status;
}
