#include <fstream>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/environment_variables.hpp"
#include "platform/folder_opener.hpp"

namespace velmora::platform {
namespace {

// PATH pointed at a folder of its own for the test's lifetime, holding stand-ins by name.
class TemporaryPath {
  public:
    TemporaryPath() : previous_(environmentVariable("PATH")) {
        folder_ = std::filesystem::temp_directory_path() /
                  ("velmora-path-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder_);
        setEnvironmentVariable("PATH", "relative:" + folder_.string());
    }
    ~TemporaryPath() {
        setEnvironmentVariable("PATH", previous_);
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path add(const std::string& name) {
        const std::filesystem::path program = folder_ / name;
        std::ofstream(program) << "#!/bin/sh\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        return program;
    }

  private:
    std::optional<std::string> previous_;
    std::filesystem::path folder_;
};

TEST(FolderOpener, XdgOpenThenGioEachGetTheFolderAsOneArgument) {
    const std::filesystem::path folder = "/home/p/.config/Velmora Launcher; rm -rf ~";
    TemporaryPath path;
    Result<FolderOpener> none = folderOpener(folder);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), "в системе нет программы xdg-open, которая открывает папки");

    const std::filesystem::path gio = path.add("gio");
    Result<FolderOpener> second = folderOpener(folder);
    ASSERT_TRUE(second.ok()) << second.error();
    EXPECT_EQ(second->program, gio);
    EXPECT_EQ(second->arguments, (std::vector<std::string>{"open", folder.string()}));

    const std::filesystem::path xdgOpen = path.add("xdg-open");
    Result<FolderOpener> first = folderOpener(folder);
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ(first->program, xdgOpen);
    EXPECT_EQ(first->arguments, (std::vector<std::string>{folder.string()}));
}

}  // namespace
}  // namespace velmora::platform
