#include "core/mod.hpp"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(Mod, OnlyPlainUnsignedDecimalIdsGetAModRecord) {
    struct Case {
        const char* id;
        std::optional<std::uint64_t> expected;
    };
    const Case cases[] = {
        {"1559212036", 1559212036u},
        {"0", 0u},
        {"007", 7u},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},
        {"", std::nullopt},
        {"12a", std::nullopt},
        {"a12", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"0x1F", std::nullopt},
        {"1_000", std::nullopt},
    };
    for (const auto& c : cases) {
        ModInfo info{c.id, "Name"};
        std::optional<mod> result = toMod(info);
        ASSERT_EQ(result.has_value(), c.expected.has_value()) << c.id;
        if (result) {
            EXPECT_EQ(result->id, *c.expected) << c.id;
            EXPECT_EQ(result->info.ID, c.id);
            EXPECT_EQ(result->info.Name, "Name");
        }
    }
}

}  // namespace
}  // namespace velmora
