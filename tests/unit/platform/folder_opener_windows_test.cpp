// Wine has no file manager to open, so the command chosen is what is tested.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/utf8.hpp"
#include "platform/environment_variables.hpp"
#include "platform/folder_opener.hpp"

namespace velmora::platform {
namespace {

TEST(FolderOpener, TheWindowsFoldersOwnExplorerGetsTheFolderWithoutATrailingSeparator) {
    const std::optional<std::string> windows = environmentVariable("SystemRoot");
    ASSERT_TRUE(windows.has_value());
    const std::filesystem::path explorer = pathFromUtf8(*windows) / "explorer.exe";
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\Users\\Иван Петров\\AppData\\Roaming\\VelmoraLauncher",
         "C:\\Users\\Иван Петров\\AppData\\Roaming\\VelmoraLauncher"},
        {"C:/Users/p/AppData/Roaming/VelmoraLauncher/",
         "C:\\Users\\p\\AppData\\Roaming\\VelmoraLauncher"},
        {"C:\\", "C:\\"},
    };
    for (const auto& [folder, argument] : cases) {
        Result<FolderOpener> opener = folderOpener(pathFromUtf8(folder));
        ASSERT_TRUE(opener.ok()) << opener.error();
        EXPECT_TRUE(
            std::filesystem::equivalent(opener->program.parent_path(), explorer.parent_path()))
            << pathToUtf8(opener->program);
        EXPECT_EQ(opener->program.filename(), explorer.filename());
        EXPECT_EQ(opener->arguments, (std::vector<std::string>{argument})) << folder;
    }
}

}  // namespace
}  // namespace velmora::platform
