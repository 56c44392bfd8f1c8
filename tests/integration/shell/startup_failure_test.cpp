// The shipped launcher when its window cannot open: it says why on its standard error stream
// and in its log, and ends with a failure status.
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "child_process.hpp"
#include "launcher_session.hpp"

namespace velmora {
namespace {

TEST(LauncherStartUp, WithoutADisplaySaysWhyAndFails) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("velmora-startup-test-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    setenv("HOME", folder.c_str(), 1);
    setenv("AppData", folder.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const std::filesystem::path output = folder / "output.log";

    testsupport::ChildProcess launcher({LAUNCHER_PROGRAM}, output.string());
    std::optional<int> status = launcher.exitStatus(std::chrono::seconds(30));
    EXPECT_EQ(status, EXIT_FAILURE);
    // The error stream also carries the log's lines, which the log file keeps for an admin.
    const std::string said = testsupport::readFile(output);
    EXPECT_NE(said.find("\nError: cannot open the display\n"), std::string::npos) << said;
    const std::string log = testsupport::readFile(folder / "VelmoraLauncher" / "launcher.log");
    EXPECT_NE(log.find(" INFO launcher "), std::string::npos) << log;
    EXPECT_NE(log.find(" ERROR the window did not open: cannot open the display\n"),
              std::string::npos)
        << log;
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace velmora
