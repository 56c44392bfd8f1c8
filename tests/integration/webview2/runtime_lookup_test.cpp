#include "shell/webview2/runtime_lookup.hpp"

#include <gtest/gtest.h>

#include "registry_fixture.hpp"
#include "shell/webview2/runtime_check.hpp"

namespace velmora::shell::webview2 {
namespace {

using velmora::testsupport::TestRuntimeKey;

TEST(RuntimeLookup, AsksTheMachineWideKeyFirstThenTheUsers) {
    std::vector<RuntimeKey> keys = installedRuntimeKeys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].root, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(keys[0].path,
              L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\"
              L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}");
    EXPECT_EQ(keys[1].root, HKEY_CURRENT_USER);
    EXPECT_EQ(keys[1].path,
              L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}");
}

TEST(RuntimeLookup, FindsTheRuntimeThroughItsRegistryValues) {
    TestRuntimeKey machine(L"machine");
    TestRuntimeKey user(L"user");
    const std::vector<RuntimeKey> keys{machine.key(), user.key()};

    EXPECT_FALSE(findRuntime(keys)) << "absent";
    EXPECT_EQ(judgeRuntime(std::nullopt), RuntimeState::missing);

    user.setText(L"pv", L"120.0.2210.91");
    user.setText(L"location", L"C:\\Runtime\\Application");
    std::optional<InstalledRuntime> found = findRuntime(keys);
    ASSERT_TRUE(found) << "present and new enough";
    EXPECT_EQ(found->version, "120.0.2210.91");
    EXPECT_EQ(found->library, std::filesystem::path(L"C:\\Runtime\\Application\\120.0.2210.91\\"
                                                    L"EBWebView\\x64\\EmbeddedBrowserWebView.dll"));
    EXPECT_EQ(judgeRuntime(found->version), RuntimeState::ready);

    // The updater's placeholders and values of another type name no runtime.
    machine.setText(L"pv", L"0.0.0.0");
    EXPECT_EQ(findRuntime(keys)->version, "120.0.2210.91");
    machine.setText(L"pv", L"");
    EXPECT_EQ(findRuntime(keys)->version, "120.0.2210.91");
    machine.setNumber(L"pv", 94);
    EXPECT_EQ(findRuntime(keys)->version, "120.0.2210.91");

    machine.setText(L"pv", L"93.0.961.52");
    machine.setText(L"location", L"C:\\Old");
    found = findRuntime(keys);
    ASSERT_TRUE(found) << "the machine-wide key comes first";
    EXPECT_EQ(found->version, "93.0.961.52");
    EXPECT_EQ(judgeRuntime(found->version), RuntimeState::outdated) << "present and too old";

    machine.clear();
    user.clear();
    EXPECT_FALSE(findRuntime(keys));
}

}  // namespace
}  // namespace velmora::shell::webview2
