#include <fcntl.h>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/config.hpp"
#include "temporary_app_data.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A FIFO at the path made every load wait for a writer, under the lock that every later load,
// save and launch takes; a link to /dev/zero made the load run out of memory.
TEST(ConfigSpecialFiles, AFifoOrADeviceAtThePathGivesTheDefaultsAtOnce) {
    testsupport::TemporaryAppData appData;
    const fs::path file = configPath();
    ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
    auto loading = std::async(std::launch::async, loadConfig);
    const bool returned = loading.wait_for(20s) == std::future_status::ready;
    if (!returned) {
        // Lets the hanging load go, so the test can end.
        close(open(file.c_str(), O_WRONLY | O_NONBLOCK));
    }
    ASSERT_TRUE(returned);
    EXPECT_EQ(loading.get().Nick, "Survivor");

    fs::remove(file);
    fs::create_symlink("/dev/zero", file);
    EXPECT_EQ(loadConfig().Nick, "Survivor");
}

TEST(ConfigSpecialFiles, ALinkAtThePathIsFollowedAndItsTargetReplaced) {
    testsupport::TemporaryAppData appData;
    const fs::path link = configPath();
    const fs::path target = appData.folder() / "synced" / "launcher.json";
    fs::create_directories(target.parent_path());
    std::ofstream(target) << R"({"nick":"Linked"})";
    fs::create_symlink(fs::path("..") / "synced" / "launcher.json", link);
    EXPECT_EQ(loadConfig().Nick, "Linked");

    ASSERT_TRUE(saveConfig({"Saved", "", ""}).ok());

    EXPECT_TRUE(fs::is_symlink(link)) << "the link stays";
    EXPECT_NE(readFile(target).find("\"Saved\""), std::string::npos);
    EXPECT_EQ(loadConfig().Nick, "Saved");
    for (const fs::path& folder : {link.parent_path(), target.parent_path()}) {
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
            << "no temporary file left in " << folder;
    }
}

}  // namespace
}  // namespace velmora
