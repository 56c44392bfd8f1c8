// Linux only: the test lowers the process's descriptor limit and counts /proc/self/fd.
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <gtest/gtest.h>

#include "community/a2s/get_servers.hpp"
#include "fake_a2s_server.hpp"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testsupport::FakeA2SScript;
using testsupport::FakeA2SServer;

// The highest number is kept beside the count because the limit applies to descriptor numbers, and
// gaps make the two differ.
struct Descriptors {
    std::size_t count = 0;
    int highest = 0;
};

Descriptors openDescriptors() {
    Descriptors found;
    // The iterator's own descriptor is listed too, but in both calls alike, so the counts stay
    // comparable.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++found.count;
        found.highest = std::max(found.highest, std::stoi(entry.path().filename().string()));
    }
    return found;
}

TEST(GetServersDescriptors, MoreServersThanDescriptorsAllAnswerAndEverySocketCloses) {
    constexpr std::size_t count = 300;
    constexpr rlim_t headroom = 40;
    FakeA2SServer server("127.0.0.1", std::vector<FakeA2SScript>(count));
    std::vector<ServerStatus> manifest(count);
    for (std::size_t i = 0; i < count; ++i) {
        manifest[i].Host = "127.0.0.1";
        manifest[i].Query = server.ports()[i];
    }

    const Descriptors before = openDescriptors();
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit lowered = saved;
    // The limit is one above the highest number allowed. With 310 as the highest open, it becomes
    // 351 and leaves 311 to 350, 40 numbers plus any gaps, for 300 queries. The fake server's
    // sockets were opened earlier and are unaffected.
    lowered.rlim_cur = static_cast<rlim_t>(before.highest) + 1 + headroom;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    const std::vector<ServerStatus> servers = getServers(manifest, {3, 2s});
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);

    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_TRUE(servers[i].Online) << i << ": " << servers[i].Error;
    }
    EXPECT_EQ(openDescriptors().count, before.count);
}

}  // namespace
}  // namespace velmora
