#include "discord/presence_payloads.hpp"

#include <fstream>
#include <iterator>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "discord/ipc_frame.hpp"

namespace velmora {
namespace {

const DiscordSettings settings{"1234567890123456789", "https://127.0.0.1:8443/discord",
                               "https://127.0.0.1:8443"};

constexpr std::string_view buttons =
    R"("buttons":[{"label":"Наш Discord","url":"https://127.0.0.1:8443/discord"},)"
    R"({"label":"Сайт проекта","url":"https://127.0.0.1:8443/"}])";

std::string command(std::string_view activity) {
    return R"({"cmd":"SET_ACTIVITY","args":{"pid":42,"activity":)" + std::string(activity) +
           R"(},"nonce":"n"})";
}

TEST(PresencePayloads, HandshakeSendsTheVersionAsText) {
    EXPECT_EQ(handshakePayload("1234567890123456789"),
              R"({"v":"1","client_id":"1234567890123456789"})");
}

TEST(PresencePayloads, ActivityKeepsItsKeyOrderAndLeavesOutWhatIsEmpty) {
    constexpr std::int64_t latestStart = std::numeric_limits<std::int64_t>::max() / 1000;
    struct Case {
        const char* name;
        DiscordPresence
            presence;  // details, state, large image and text, small image and text, start
        std::string activity;
    };
    const Case cases[] = {
        {"nothing set",
         {"", "", "", "", "", "", 0},
         R"({"assets":{},)" + std::string(buttons) + "}"},
        {"negative start",
         {"", "", "", "", "", "", -5},
         R"({"assets":{},)" + std::string(buttons) + "}"},
        {"start 1",
         {"", "", "", "", "", "", 1},
         R"({"assets":{},"timestamps":{"start":1000},)" + std::string(buttons) + "}"},
        {"latest start that fits",
         {"", "", "", "", "", "", latestStart},
         R"({"assets":{},"timestamps":{"start":)" + std::to_string(latestStart * 1000) + "}," +
             std::string(buttons) + "}"},
        {"start past 64 bits of milliseconds",
         {"", "", "", "", "", "", latestStart + 1},
         R"({"assets":{},)" + std::string(buttons) + "}"},
        {"large picture only",
         {"", "", "chernarus", "Chernarus+", "", "", 0},
         R"({"assets":{"large_image":"chernarus","large_text":"Chernarus+"},)" +
             std::string(buttons) + "}"},
        {"small text only",
         {"", "", "", "", "", "Velmora", 0},
         R"({"assets":{"small_text":"Velmora"},)" + std::string(buttons) + "}"},
        {"state without details",
         {"", "В лаунчере", "", "", "", "", 0},
         R"({"state":"В лаунчере","assets":{},)" + std::string(buttons) + "}"},
        {"details without state",
         {"Играет", "", "", "", "", "", 0},
         R"({"details":"Играет","assets":{},)" + std::string(buttons) + "}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(setActivityPayload(c.presence, settings, 42, "n"), command(c.activity)) << c.name;
    }
}

std::string fixture(const char* name) {
    std::ifstream in(std::string(VELMORA_DISCORD_TESTDATA) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PresencePayloads, CommandFrameMatchesTheFixtureByteForByte) {
    DiscordPresence presence{"На сервере Velmora #1",
                             "Chernarus · 42/60 <PvP & RP>",
                             "chernarus",
                             "Chernarus+",
                             "logo",
                             "Velmora",
                             1700000000};
    std::string payload =
        setActivityPayload(presence, settings, 4242, "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
    std::string expected = fixture("set_activity.json");
    ASSERT_FALSE(expected.empty()) << "fixture missing";
    EXPECT_EQ(payload, expected);

    Result<std::string> frame = encodeFrame(commandOpcode, payload);
    ASSERT_TRUE(frame);
    auto length = static_cast<std::uint32_t>(expected.size());
    std::string header{1, 0, 0, 0};
    for (int shift = 0; shift < 32; shift += 8) {
        header += static_cast<char>((length >> shift) & 0xFF);
    }
    EXPECT_EQ(*frame, header + expected);
}

TEST(PresencePayloads, InvalidUtf8NeverMakesAnInvalidPayload) {
    const std::string broken[] = {
        "\xFF",          // never a UTF-8 byte
        "ab\xC3",        // cut short at the end
        "\xC0\xAF",      // overlong slash
        "\xED\xA0\x80",  // surrogate
        "\x80 stray",    // continuation byte with no start
    };
    for (const std::string& text : broken) {
        DiscordPresence presence{text, text, text, text, text, text, 1};
        std::string payload = setActivityPayload(presence, settings, 1, "n");
        nlohmann::json parsed = nlohmann::json::parse(payload, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << payload;
        const nlohmann::json& activity = parsed["args"]["activity"];
        for (const char* key : {"details", "state"}) {
            EXPECT_NE(activity[key].get<std::string>().find("\xEF\xBF\xBD"), std::string::npos)
                << key << " of " << payload;
        }
        for (const char* key : {"large_image", "large_text", "small_image", "small_text"}) {
            EXPECT_NE(activity["assets"][key].get<std::string>().find("\xEF\xBF\xBD"),
                      std::string::npos)
                << key << " of " << payload;
        }
    }
}

}  // namespace
}  // namespace velmora
