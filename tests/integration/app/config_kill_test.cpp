#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/config.hpp"
#include "temporary_app_data.hpp"

namespace velmora {
namespace {

// Runs a save in a child process whose files may not grow past 64 KiB, so the write of a larger
// file stops in the middle: with SIGXFSZ at its default the process dies there, with it ignored
// the write fails as on a full disk.
int saveInLimitedChild(const Config& settings, bool dieAtTheLimit) {
    pid_t child = fork();
    if (child == 0) {
        if (!dieAtTheLimit) {
            signal(SIGXFSZ, SIG_IGN);
        }
        rlimit limit{64 << 10, 64 << 10};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::ignore = saveConfig(settings);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

TEST(ConfigInterruptedSave, LeavesTheOldFileWhole) {
    struct Case {
        const char* what;
        bool dieAtTheLimit;
    };
    const Case cases[] = {{"process killed mid-write", true}, {"disk full mid-write", false}};
    for (const Case& c : cases) {
        testsupport::TemporaryAppData appData;
        const Config old{"Old", "C:\\DayZ\\DayZ_x64.exe", "-old"};
        ASSERT_TRUE(saveConfig(old).ok());

        int status = saveInLimitedChild({std::string(256 << 10, 'n'), "", ""}, c.dieAtTheLimit);
        if (c.dieAtTheLimit) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << c.what;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what;
        }

        Config loaded = loadConfig();
        EXPECT_EQ(loaded.Nick, old.Nick) << c.what;
        EXPECT_EQ(loaded.GamePath, old.GamePath) << c.what;
        EXPECT_EQ(loaded.Params, old.Params) << c.what;
    }
}

TEST(ConfigInterruptedSave, AFailedWriteLeavesNothingBehind) {
    testsupport::TemporaryAppData appData;
    ASSERT_TRUE(saveConfig({"Old", "", ""}).ok());
    saveInLimitedChild({std::string(256 << 10, 'n'), "", ""}, false);
    auto entries = std::filesystem::directory_iterator(appData.configFile().parent_path());
    EXPECT_EQ(std::distance(begin(entries), end(entries)), 1);
}

}  // namespace
}  // namespace velmora
