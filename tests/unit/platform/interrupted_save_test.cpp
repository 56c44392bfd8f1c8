// A save whose process is ended in the middle of writing, on each platform's own writer.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "core/utf8.hpp"
#include "large_save.hpp"
#include "platform/child_process.hpp"
#include "platform/executable_path.hpp"

namespace velmora::platform {
namespace {

namespace fs = std::filesystem;

// Whether a temporary file of a save of `file` has started to fill.
bool writing(const fs::path& file) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(file.parent_path(), error)) {
        const std::string name = pathToUtf8(entry.path().filename());
        if (name.starts_with(pathToUtf8(file.filename()) + ".tmp") && entry.file_size(error) > 0) {
            return true;
        }
    }
    return false;
}

TEST(InterruptedSave, LeavesTheOldFileOrTheNewOneNeverAPart) {
    const fs::path folder = fs::temp_directory_path() /
                            ("velmora-interrupted-save-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder);
    const fs::path file = folder / "settings.json";
    std::ofstream(file, std::ios::binary) << "old";

    const fs::path program =
        executablePath()->parent_path() / ("large_save" + executablePath()->extension().string());
    Result<ChildProcess> child = ChildProcess::start(program);
    ASSERT_TRUE(child) << child.error();
    ASSERT_TRUE(child->sendInput(pathToUtf8(file)));
    // Ended as soon as its temporary file fills; on a machine fast enough to finish first, the
    // new file must then be there whole.
    for (int i = 0; i < 20'000 && !writing(file); ++i) {
        if (fs::file_size(file) != 3) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    child->terminate();
    child->wait();

    const std::uintmax_t size = fs::file_size(file);
    if (size != testsupport::largeSaveSize) {
        ASSERT_EQ(size, 3u) << "a part of the new file took the old one's place";
        std::ifstream in(file, std::ios::binary);
        std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(old, "old");
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace velmora::platform
