/*
 * Brings up a display if none is set, then a WebDriver process, then a client that opens the
 * launcher, and passes scripts to the page through that client. A failure on the way leaves
 * driver_ null, which is what started() reads, and run() needs a started session because it goes
 * straight through driver_. The destructor takes the steps back in reverse. DISPLAY belongs to the
 * whole process, so a session that set it also clears it.
 */
#include "launcher_session.hpp"

#include <arpa/inet.h>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::testsupport {
namespace {

// Port 0 in the zeroed address makes the kernel choose a free port at bind, and getsockname reads
// back which one. The socket is closed before returning so that the driver can bind that port
// itself.
int freeLoopbackPort() {
    int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(socket, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    close(socket);
    return ntohs(address.sin_port);
}

}  // namespace

// A file that cannot be opened gives an empty string, so problem() also works when no xvfb.log was
// written.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

LauncherSession::LauncherSession(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    // No session bus, so no accessibility or portal daemons are started and left behind.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    if (getenv("DISPLAY") == nullptr && !startVirtualDisplay()) {
        return;
    }
    int port = freeLoopbackPort();
    driverProcess_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{WEBDRIVER, "--port=" + std::to_string(port)},
        (folder_ / "driver.log").string());
    driver_ = std::make_unique<WebDriver>(port);
    if (!waitFor([this] { return driver_->ready(); }, std::chrono::seconds(15)) ||
        !driver_->startSession(LAUNCHER)) {
        driver_.reset();
        return;
    }
    // The window shows itself once the page has loaded.
    waitFor([this] { return run("return document.readyState") == "complete"; },
            std::chrono::seconds(15));
}

LauncherSession::~LauncherSession() {
    // The session ends while the driver process still runs to take the request; the display goes
    // last because the driver was started on it.
    if (driver_) {
        driver_->endSession();
    }
    driver_.reset();
    driverProcess_.reset();
    if (display_) {
        // The next session starts a display of its own rather than look for this one.
        display_.reset();
        unsetenv("DISPLAY");
    }
}

std::string LauncherSession::problem() const {
    const char* display = getenv("DISPLAY");
    return "the launcher did not start under WebDriver on " +
           std::string(display != nullptr ? display : "no display") + ":\n" +
           readFile(folder_ / "driver.log") + readFile(folder_ / "xvfb.log");
}

nlohmann::json LauncherSession::run(const std::string& script) const {
    return driver_->session("POST", "/execute/sync",
                            {{"script", script}, {"args", nlohmann::json::array()}});
}

// A display number that no other X server here holds; several test runs (and other programs'
// virtual displays) may be up at once.
bool LauncherSession::startVirtualDisplay() {
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 8; ++attempt) {
        // The range is 100 to 899: a draw of 1234 gives 100 + 434 = 534. A number already in use
        // costs one of the eight attempts.
        int number = 100 + static_cast<int>(random() % 800);
        std::filesystem::path socket = "/tmp/.X11-unix/X" + std::to_string(number);
        std::filesystem::path lock = "/tmp/.X" + std::to_string(number) + "-lock";
        if (std::filesystem::exists(socket) || std::filesystem::exists(lock)) {
            continue;
        }
        display_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{XVFB, ":" + std::to_string(number), "-screen", "0",
                                     "1280x900x24", "-nolisten", "tcp"},
            (folder_ / "xvfb.log").string());
        // The wait also ends early when the X server exits, so running() is asked again before
        // DISPLAY is set.
        if (waitFor([&] { return std::filesystem::exists(socket) || !display_->running(); },
                    std::chrono::seconds(10)) &&
            display_->running()) {
            setenv("DISPLAY", (":" + std::to_string(number)).c_str(), 1);
            return true;
        }
        display_.reset();
    }
    return false;
}

}  // namespace velmora::testsupport
