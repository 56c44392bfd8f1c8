/*
 * Tests the notice about vm.max_map_count, with a temporary file in place of the kernel's. A
 * number below 1048576 gives the full text; a sufficient, unreadable or missing one gives an empty
 * string.
 */
#include "steam/memory_map_notice.hpp"

#include <fstream>
#include <random>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Stands in for /proc/sys/vm/max_map_count.
class CountFile {
  public:
    CountFile() {
        // The random number keeps test runs at the same time from sharing a file.
        path_ = std::filesystem::temp_directory_path() /
                ("velmora-max-map-count-" + std::to_string(std::random_device{}()));
    }
    ~CountFile() {
        // With an error code the removal does not throw, which a destructor must not do.
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    const std::filesystem::path& holding(const std::string& text) {
        // The stream is a temporary that closes at the end of this statement, so the text is
        // written before the path is handed out.
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
        return path_;
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

TEST(MemoryMapNotice, BelowTheGamesNeedTheNoticeGivesTheValueAndBothCommands) {
    CountFile file;
    EXPECT_EQ(memoryMapNotice(file.holding("65530\n")),
              "В системе vm.max_map_count = 65530, а DayZ под Proton нужно не меньше 1048576: с "
              "меньшим пределом игра может закрыться при запуске. Запуск продолжается.\n"
              "Поднять предел до перезагрузки:\n"
              "sudo sysctl -w vm.max_map_count=1048576\n"
              "И навсегда:\n"
              "echo vm.max_map_count=1048576 | sudo tee /etc/sysctl.d/90-max-map-count.conf");
    // One below the need still brings the notice; the comma proves that the number is shown whole.
    EXPECT_NE(memoryMapNotice(file.holding("1048575\n")).find("= 1048575,"), std::string::npos);
}

TEST(MemoryMapNotice, NothingIsSaidWhenTheLimitIsEnoughOrUnknown) {
    const char* const texts[] = {
        "1048576\n",
        "2147483647\n",
        "99999999999999999999999\n",  // enough, or beyond any
        "",
        "abc\n",
        "-5\n",
        "65530 65530\n",
        "0x10\n",  // not the kernel's number
    };
    CountFile file;
    for (const char* text : texts) {
        EXPECT_EQ(memoryMapNotice(file.holding(text)), "") << text;
    }
    std::filesystem::remove(file.path());
    EXPECT_EQ(memoryMapNotice(file.path()), "") << "missing file";
}

}  // namespace
}  // namespace velmora
