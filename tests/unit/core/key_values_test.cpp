/*
 * Looks up one block in Valve's KeyValues text by a path of names and compares the pairs directly
 * inside it. The first test uses a well-formed registry text, the second damaged or unusual ones.
 * No value means the block was not found, which differs from a block without pairs.
 */
#include "core/key_values.hpp"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The path starts at the outermost name, so Registry itself is part of it.
constexpr std::string_view activeProcess[] = {"Registry", "HKCU",  "Software",
                                              "Valve",    "Steam", "ActiveProcess"};

TEST(KeyValues, FindsABlockByItsPathWithoutRegardToCase) {
    constexpr std::string_view registry = R"("Registry"
{
    "HKCU"
    {
        "Software"
        {
            "valve"   // Steam writes either case
            {
                "Steam"
                {
                    "language"  "english"
                    "ActiveProcess"
                    {
                        "pid"   "4242"
                        "SteamClientDll"    "C:\\Steam\\steamclient.dll"
                        "Nested" { "ActiveUser" "1" }
                        "ActiveUser"    "22202"  [$WIN32]
                    }
                    "ActiveProcess" { "pid" "1" }
                }
            }
        }
    }
})";
    // The first ActiveProcess block wins over the second, which has pid 1. The ActiveUser inside
    // Nested is left out, and so is the [$WIN32] condition after the real one. Backslashes stay
    // doubled, as values come back with their escapes undecoded.
    std::optional<KeyValuePairs> pairs = keyValuesBlock(registry, activeProcess);
    ASSERT_TRUE(pairs);
    EXPECT_EQ(*pairs, (KeyValuePairs{{"pid", "4242"},
                                     {"SteamClientDll", "C:\\\\Steam\\\\steamclient.dll"},
                                     {"ActiveUser", "22202"}}));
}

TEST(KeyValues, DamagedTextsGiveWhatTheyHoldAndNeverMore) {
    constexpr std::string_view top[] = {"LibraryFolders"};
    // A missing closing brace or quote still yields what was read up to the end, and stray closing
    // braces in front are passed over. A matching name deeper in another block, or one with a
    // plain value, is not found.
    const std::pair<std::string_view, std::optional<KeyValuePairs>> cases[] = {
        {"", std::nullopt},
        {"\"libraryfolders\" { \"1\" \"D:\\\\Games\" ", KeyValuePairs{{"1", "D:\\\\Games"}}},
        {"LibraryFolders { 1 D:/Games }", KeyValuePairs{{"1", "D:/Games"}}},
        {"\"LibraryFolders\" { \"1\" \"a \\\" b\" }", KeyValuePairs{{"1", "a \\\" b"}}},
        {"} } \"LibraryFolders\" { \"1\" \"x\" }", KeyValuePairs{{"1", "x"}}},
        {"\"Other\" { \"LibraryFolders\" { \"1\" \"x\" } }", std::nullopt},
        {"\"LibraryFolders\" \"flat\"", std::nullopt},
        {"\"LibraryFolders\" { \"1\" \"unclosed", KeyValuePairs{{"1", "unclosed"}}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(keyValuesBlock(text, top), expected) << text;
    }
    // A million opening braces: one pass, no recursion to run out of stack.
    std::string deep(1 << 20, '{');
    EXPECT_EQ(keyValuesBlock(deep, top), std::nullopt);
}

}  // namespace
}  // namespace velmora
