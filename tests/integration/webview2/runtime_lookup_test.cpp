/*
 * Checks which registry keys the shell reads to find an installed WebView2 runtime, and which of
 * the folders named there it accepts. One test compares the two built-in keys with their full
 * paths. The other lays out runtime folders under the temporary folder, writes registry values
 * through two TestRuntimeKey objects and hands their keys to findRuntime, machine first. Each case
 * starts from cleared keys, so only its own writes decide the result.
 */
#include "shell/webview2/runtime_lookup.hpp"

#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "registry_fixture.hpp"

namespace velmora::shell::webview2 {
namespace {

namespace fs = std::filesystem;
using velmora::testsupport::TestRuntimeKey;

TEST(RuntimeLookup, AsksTheMachineWideKeysFirstThenTheUsers) {
    const std::wstring id = L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
    std::vector<RuntimeKey> keys = installedRuntimeKeys();
    // Stops the test here on a wrong count, since the lines below index both entries.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].root, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(keys[0].client, L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\" + id);
    EXPECT_EQ(keys[0].clientState,
              L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\ClientState\\" + id);
    EXPECT_EQ(keys[1].root, HKEY_CURRENT_USER);
    EXPECT_EQ(keys[1].client, L"Software\\Microsoft\\EdgeUpdate\\Clients\\" + id);
    EXPECT_EQ(keys[1].clientState, L"Software\\Microsoft\\EdgeUpdate\\ClientState\\" + id);
}

// Runtime folders on disk, and the current folder moved to one where someone planted a library
// at the relative path a key without a folder would name.
class RuntimeFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("velmora-runtime-lookup-" + std::to_string(GetCurrentProcessId()));
        // Clears what an earlier run with the same process id may have left behind.
        fs::remove_all(root);
        plant(root / "User" / "120.0.2210.91");
        plant(root / "Machine" / "93.0.961.52");
        // The version folder exists but holds no library, so a lookup that checked only for the
        // folder would wrongly accept it.
        fs::create_directories(root / "Empty" / "120.0.2210.91");
        plant(root / "Downloads" / "120.0.2210.91");
        previousFolder = fs::current_path();
        // From here the bare path 120.0.2210.91 leads to the planted library, so a lookup that
        // took a relative path would find a real file and fail its case.
        fs::current_path(root / "Downloads");
    }
    void TearDown() override {
        // Has to come before the removal: Windows does not delete a folder that is a process's
        // current folder.
        fs::current_path(previousFolder);
        fs::remove_all(root);
    }

    static fs::path library(const fs::path& versionFolder) {
        return versionFolder / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll";
    }
    static void plant(const fs::path& versionFolder) {
        fs::create_directories(library(versionFolder).parent_path());
        std::ofstream(library(versionFolder)) << "a library";
    }

    fs::path root;
    fs::path previousFolder;
    // Both objects write under HKEY_CURRENT_USER; only their order in the call to findRuntime
    // makes this one the machine-wide key.
    TestRuntimeKey machine{L"machine"};
    TestRuntimeKey user{L"user"};
};

TEST_F(RuntimeFolders, FindsARuntimeOnlyAtAnAbsolutePathWhereItsFileIs) {
    struct Case {
        const char* name;
        std::function<void()> write;
        std::optional<std::string> version;
        fs::path library;
    };
    const std::wstring userApp = (root / "User").wstring();
    const std::wstring machineApp = (root / "Machine").wstring();
    auto userInstall = [&] {
        user.setText(L"pv", L"120.0.2210.91");
        user.setText(L"location", userApp);
    };
    const fs::path userLibrary = library(root / "User" / "120.0.2210.91");
    const fs::path machineLibrary = library(root / "Machine" / "93.0.961.52");
    const Case cases[] = {
        {"no key", [] {}, std::nullopt, {}},
        {"the user's client key", userInstall, "120.0.2210.91", userLibrary},
        {"machine-wide first, however old",
         [&] {
             userInstall();
             machine.setText(L"pv", L"93.0.961.52");
             machine.setText(L"location", machineApp);
         },
         "93.0.961.52", machineLibrary},
        {"the updater's placeholder names none",
         [&] {
             userInstall();
             // Both folder values below lead to a real library, so only this version can make the
             // lookup skip the key.
             machine.setText(L"pv", L"0.0.0.0");
             machine.setText(L"location", machineApp);
             machine.setStateText(L"EBWebView", machineApp + L"\\93.0.961.52");
         },
         "120.0.2210.91", userLibrary},
        {"a version of another type names none",
         [&] {
             userInstall();
             // Stored as REG_DWORD where the other cases store REG_SZ.
             machine.setNumber(L"pv", 94);
             machine.setText(L"location", machineApp);
         },
         "120.0.2210.91", userLibrary},
        {"a folder without the library falls through to the user's",
         [&] {
             userInstall();
             machine.setText(L"pv", L"120.0.2210.91");
             machine.setText(L"location", (root / "Empty").wstring());
         },
         "120.0.2210.91", userLibrary},
        {"a key without a folder never names the planted relative path",
         [&] { machine.setText(L"pv", L"120.0.2210.91"); },
         std::nullopt,
         {}},
        {"the client state's folder, versioned by the client key",
         [&] {
             userInstall();
             // No location is written, so the folder can come only from the client state while the
             // version comes from here.
             machine.setText(L"pv", L"93.0.961.52");
             machine.setStateText(L"EBWebView", machineApp + L"\\93.0.961.52");
         },
         "93.0.961.52", machineLibrary},
        {"the client state's folder alone, with a trailing separator",
         [&] { user.setStateText(L"EBWebView", userApp + L"\\120.0.2210.91\\"); }, "120.0.2210.91",
         userLibrary},
        {"a relative client state's folder",
         [&] { machine.setStateText(L"EBWebView", L"120.0.2210.91"); },
         std::nullopt,
         {}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        machine.clear();
        user.clear();
        each.write();
        std::optional<InstalledRuntime> found = findRuntime(std::vector{machine.key(), user.key()});
        // Comes before the dereferences below, and prints the library's path when a runtime was
        // found that should not have been.
        ASSERT_EQ(found.has_value(), each.version.has_value())
            << (found ? found->library.string() : "");
        if (found) {
            EXPECT_EQ(found->version, *each.version);
            // Compares normalised paths, so a doubled or trailing separator in a registry value
            // does not count as a difference.
            EXPECT_EQ(fs::weakly_canonical(found->library), fs::weakly_canonical(each.library));
            EXPECT_TRUE(found->library.is_absolute());
        }
    }
}

}  // namespace
}  // namespace velmora::shell::webview2
