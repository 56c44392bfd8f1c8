#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "child_process.hpp"
#include "web_driver.hpp"

namespace velmora::testsupport {

// Checks `condition` every 100 ms until it holds (true) or `limit` has passed (false).
template <class Condition>
bool waitFor(Condition condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

std::string readFile(const std::filesystem::path& file);

// The automation launcher's real window, driven by WebKitWebDriver, on $DISPLAY or on a virtual
// X server of its own that it stops again. The launcher inherits this process's environment, so
// the caller points it at its home, settings and community first. Logs go to `folder`.
class LauncherSession {
  public:
    explicit LauncherSession(std::filesystem::path folder);
    ~LauncherSession();
    LauncherSession(const LauncherSession&) = delete;
    LauncherSession& operator=(const LauncherSession&) = delete;

    // True once the window shows the loaded page; otherwise `problem()` says why.
    bool started() const { return driver_ != nullptr; }
    std::string problem() const;

    WebDriver& driver() { return *driver_; }
    // Runs `script` in the page and returns what it returns.
    nlohmann::json run(const std::string& script) const;
    // What the driver and the launcher wrote to their standard streams.
    std::string driverLog() const { return readFile(folder_ / "driver.log"); }

  private:
    bool startVirtualDisplay();

    std::filesystem::path folder_;
    std::unique_ptr<ChildProcess> display_;
    std::unique_ptr<ChildProcess> driverProcess_;
    std::unique_ptr<WebDriver> driver_;
};

}  // namespace velmora::testsupport
