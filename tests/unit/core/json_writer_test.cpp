/*
 * Compares the exact JSON text that toJson gives for strings, numbers, lists and records. Because
 * whole texts are compared, key order, omitted fields and separators are all part of what is
 * fixed. The escaping table covers both characters special to a page and bytes that are not valid
 * UTF-8.
 */
#include "core/json_writer.hpp"

#include <gtest/gtest.h>

#include "core/records.hpp"

namespace velmora {
namespace {

// The name appears only in the failure message, since some of the texts would be unreadable there.
struct EscapeCase {
    const char* name;
    std::string text;
    std::string json;
};

TEST(JsonWriter, EscapesStringsForSafePlacementInAPage) {
    const EscapeCase cases[] = {
        {"plain ascii", "Survivor", R"("Survivor")"},
        {"html specials", "<b>&amp;</b>", R"("\u003cb\u003e\u0026amp;\u003c/b\u003e")"},
        {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
        {"control characters", "a\nb\tc\rd\x01", R"("a\nb\tc\rd\u0001")"},
        {"cyrillic stays itself", "Выживший", "\"Выживший\""},
        {"emoji stays itself", "\xF0\x9F\x8E\xAE", "\"\xF0\x9F\x8E\xAE\""},
        {"line and paragraph separators",
         "a\xE2\x80\xA8"
         "b\xE2\x80\xA9",
         R"("a\u2028b\u2029")"},
        {"stray continuation byte", "a\x80z", R"("a\ufffdz")"},
        {"overlong slash", "\xC0\xAF", R"("\ufffd\ufffd")"},
        {"encoded surrogate", "\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
        {"sequence cut short", "\xE2\x82", R"("\ufffd\ufffd")"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
        {"nul byte", std::string("a\0b", 3), R"("a\u0000b")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toJson(c.text), c.json) << c.name;
    }
}

TEST(JsonWriter, ServerStatusLeavesOutOnlyTheOptionalEmptyFields) {
    ServerStatus server;
    server.Label = "Main";
    server.Category = "PvE";
    server.Host = "127.0.0.1";
    server.Port = 2302;
    server.Query = 27016;
    // Badge, badge colour, collection, mods and error vanish when empty, but name, map and
    // timeOfDay are written as empty strings, and zeros and false values stay.
    EXPECT_EQ(toJson(server),
              R"({"label":"Main","category":"PvE","host":"127.0.0.1","port":2302,"query":27016,)"
              R"("online":false,"name":"","map":"","players":0,"max":0,"pingMs":0,)"
              R"("queue":0,"timeOfDay":"","firstPersonOnly":false,"battlEye":false,)"
              R"("passworded":false})");

    server.Mods = std::vector<ModInfo>{};
    EXPECT_EQ(toJson(server).find("mods"), std::string::npos) << "an empty mod list is omitted";
}

TEST(JsonWriter, WritesEveryFieldInDeclaredOrder) {
    // Values are matched to fields by position, so a field added in the middle shifts all that
    // follow. The numbers all differ, which makes two swapped fields show up in the text.
    ServerStatus server{"Main",    "PvP", "h",
                        1,         2,     "NEW",
                        "#a855f7", "123", std::vector<ModInfo>{{"1559212036", "CF"}},
                        true,      "Srv", "chernarusplus",
                        12,        60,    35,
                        "timeout", 4,     "22:40",
                        true,      false, true};
    EXPECT_EQ(
        toJson(server),
        R"({"label":"Main","category":"PvP","host":"h","port":1,"query":2,"badge":"NEW",)"
        R"("badgeColor":"#a855f7","collection":"123","mods":[{"id":"1559212036","name":"CF"}],)"
        R"("online":true,"name":"Srv","map":"chernarusplus","players":12,"max":60,)"
        R"("pingMs":35,"error":"timeout","queue":4,"timeOfDay":"22:40","firstPersonOnly":true,)"
        R"("battlEye":false,"passworded":true})");

    ServerRules rules{{{"1559212036", "CF"}, {"", "Pack"}}, {"Livonia"}, "Ночь"};
    EXPECT_EQ(toJson(rules), R"({"mods":[{"id":"1559212036","name":"CF"},{"id":"","name":"Pack"}],)"
                             R"("dlc":["Livonia"],"description":"Ночь"})");
    // Unlike a server's mods, empty lists are written here.
    EXPECT_EQ(toJson(ServerRules{}), R"({"mods":[],"dlc":[],"description":""})");

    DiscordPresence presence{"d", "s", "li", "lt", "si", "st", -5};
    EXPECT_EQ(toJson(presence), R"({"details":"d","state":"s","largeImage":"li","largeText":"lt",)"
                                R"("smallImage":"si","smallText":"st","startTs":-5})");
    EXPECT_EQ(toJson(ModProgress{true, 1, 3, "CF", 42}),
              R"({"active":true,"done":1,"total":3,"current":"CF","pct":42})");
    EXPECT_EQ(toJson(SteamUser{"76561198000000000", "Nick", ""}),
              R"({"steamId":"76561198000000000","nick":"Nick","avatar":""})");
}

TEST(JsonWriter, AbsentListIsNullAndEmptyListIsEmptyArray) {
    // The last field is left out of the initializer and appears as earlierVisitAt 0.
    LauncherInfo info{"1.4.0", "1.5.0", true, "https://x/y.exe", std::nullopt};
    EXPECT_EQ(toJson(info),
              R"({"currentVersion":"1.4.0","latestVersion":"1.5.0","updateAvailable":true,)"
              R"("downloadUrl":"https://x/y.exe","news":null,"earlierVisitAt":0})");
    info.News = std::vector<NewsItem>{};
    EXPECT_NE(toJson(info).find(R"("news":[])"), std::string::npos);

    EXPECT_EQ(toJson(std::vector<ServerStatus>{}), "[]") << "a plain list is never null";
}

TEST(JsonWriter, BuildsNestedArraysAndObjectsWithCorrectSeparators) {
    std::vector<NewsItem> news{{"1", "a", "x"}, {"2", "b", "y"}};
    EXPECT_EQ(toJson(news),
              R"([{"date":"1","title":"a","body":"x"},{"date":"2","title":"b","body":"y"}])");
    // The minimum is written as a subtraction because 9223372036854775808 does not fit in 64
    // signed bits before the minus applies. It has no positive counterpart, so printing it by
    // negating first would overflow.
    EXPECT_EQ(toJson(std::int64_t{-9223372036854775807 - 1}), "-9223372036854775808");
    EXPECT_EQ(toJson(false), "false");
}

}  // namespace
}  // namespace velmora
