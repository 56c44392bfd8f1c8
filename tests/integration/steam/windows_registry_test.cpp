// Steam's registry values as Windows Steam writes them, and as a damaged registry holds them.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/utf8.hpp"
#include "fake_steam.hpp"
#include "steam/game_install.hpp"
#include "steam/steam_user.hpp"

namespace velmora {
namespace {

void setValue(const wchar_t* key, const wchar_t* name, DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key, name, type, data, size), ERROR_SUCCESS);
}

constexpr const wchar_t* steamKey = L"Software\\Valve\\Steam";
constexpr const wchar_t* processKey = L"Software\\Valve\\Steam\\ActiveProcess";

TEST(WindowsRegistry, ReadsTheValuesAsSteamWritesThem) {
    testsupport::FakeSteam steam;
    steam.writeLoginUsers({{"76561198000000001", "Ann", "1"}});
    // SteamPath is written with forward slashes; the folder comes back with backslashes.
    Result<std::filesystem::path> folder = steamPath();
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_EQ(pathToUtf8(*folder), steam.steamFolder());
    EXPECT_EQ(pathToUtf8(*folder).find('/'), std::string::npos);

    const std::uint64_t wide = 22202;
    setValue(processKey, L"ActiveUser", REG_QWORD, &wide, sizeof wide);
    EXPECT_EQ(currentSteamID64(), "76561197960287930");
    const DWORD narrow = 22202;
    setValue(processKey, L"ActiveUser", REG_DWORD, &narrow, sizeof narrow);
    EXPECT_EQ(currentSteamID64(), "76561197960287930");

    // An account number beyond 32 bits names no individual account: the account file decides.
    const std::uint64_t beyond = 18370182875749285893ULL;  // 2^64 - base + 5
    setValue(processKey, L"ActiveUser", REG_QWORD, &beyond, sizeof beyond);
    EXPECT_EQ(currentSteamID64(), "76561198000000001");
}

TEST(WindowsRegistry, UnreadableValuesFallBackOrFailWithTheRegistrysText) {
    testsupport::FakeSteam steam;
    steam.writeLoginUsers({{"76561198000000001", "Ann", "1"}});

    // An ActiveUser that is text is no account number: the account file decides.
    setValue(processKey, L"ActiveUser", REG_SZ, L"22202", sizeof L"22202");
    EXPECT_EQ(currentSteamID64(), "76561198000000001");

    const DWORD number = 7;
    setValue(steamKey, L"SteamPath", REG_DWORD, &number, sizeof number);
    Result<std::filesystem::path> notText = steamPath();
    ASSERT_FALSE(notText);
    EXPECT_EQ(notText.failure().kind, ErrorKind::invalidInput);
    EXPECT_NE(notText.error(), "Steam не найден в реестре");
    EXPECT_FALSE(notText.error().empty());

    RegDeleteKeyValueW(HKEY_CURRENT_USER, steamKey, L"SteamPath");
    Result<std::filesystem::path> missing = steamPath();
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.failure().kind, ErrorKind::notFound);
    EXPECT_NE(missing.error(), "Steam не найден в реестре");

    steam.forget();
    EXPECT_EQ(steamPath().error(), "Steam не найден в реестре");
    EXPECT_EQ(getSteamUser().SteamID, "");
}

}  // namespace
}  // namespace velmora
