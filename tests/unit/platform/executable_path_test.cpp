#include "platform/executable_path.hpp"

#include <gtest/gtest.h>

namespace velmora::platform {
namespace {

TEST(ExecutablePath, NamesThisTestBinaryAbsolutely) {
    Result<std::filesystem::path> path = executablePath();
    ASSERT_TRUE(path.ok()) << path.error();
    EXPECT_TRUE(path->is_absolute()) << path->string();
    EXPECT_EQ(path->stem(), "platform_tests");
    EXPECT_TRUE(std::filesystem::is_regular_file(*path));
}

}  // namespace
}  // namespace velmora::platform
