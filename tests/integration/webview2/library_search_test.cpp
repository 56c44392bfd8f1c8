// The search a library is loaded with: an absolute path only, and what it imports only from
// its own folder and System32, never from the current folder or PATH, where a downloaded file
// of the same name may lie.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/utf8.hpp"
#include "platform/dynamic_library.hpp"
#include "platform/environment_variables.hpp"
#include "platform/executable_path.hpp"

namespace velmora::platform {
namespace {

namespace fs = std::filesystem;

TEST(LibrarySearch, ImportsComeOnlyFromTheLibrarysOwnFolder) {
    const fs::path built = executablePath()->parent_path() / "library_search";
    const fs::path dependent = built / "dependent" / "velmora-search-dependent.dll";
    const fs::path dependency = built / "dependency" / "velmora-search-dependency.dll";
    const fs::path root = fs::temp_directory_path() /
                          ("velmora-library-search-" + std::to_string(GetCurrentProcessId()));
    const fs::path runtime = root / "runtime";
    const fs::path downloads = root / "downloads";
    fs::remove_all(root);
    fs::create_directories(runtime);
    fs::create_directories(downloads);
    fs::copy_file(dependent, runtime / dependent.filename());
    fs::copy_file(dependency, downloads / dependency.filename());
    const fs::path previousFolder = fs::current_path();
    const std::optional<std::string> previousPath = environmentVariable("PATH");
    fs::current_path(downloads);
    setEnvironmentVariable("PATH", pathToUtf8(downloads) + ";" + previousPath.value_or(""));

    Result<DynamicLibrary> planted = DynamicLibrary::load(runtime / dependent.filename());
    EXPECT_FALSE(planted.ok()) << "the import was taken from the current folder or PATH";

    fs::copy_file(dependency, runtime / dependency.filename());
    Result<DynamicLibrary> beside = DynamicLibrary::load(runtime / dependent.filename());
    ASSERT_TRUE(beside.ok()) << beside.error();
    auto call = beside->function<int()>("velmoraSearchDependent");
    ASSERT_TRUE(call.ok()) << call.error();
    EXPECT_EQ((*call)(), 42);
    beside->unload();

    fs::current_path(runtime);
    Result<DynamicLibrary> relative = DynamicLibrary::load(dependent.filename());
    ASSERT_FALSE(relative.ok());
    EXPECT_EQ(relative.failure().kind, ErrorKind::invalidInput) << relative.error();

    fs::current_path(previousFolder);
    setEnvironmentVariable("PATH", previousPath);
    // Wine may keep a library's file open after it was let go of; the folder is this run's own.
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

}  // namespace
}  // namespace velmora::platform
