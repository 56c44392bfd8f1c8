/*
 * Tests the checks that a server address, a port, a nick and a list of mods pass before they
 * become words of a launch command. What matters most is a blank followed by "-", which would
 * begin an argument of its own wherever the command is split at blanks. Refusals are checked by
 * their kind or their exact message. The messages quote the refused text, so the last test covers
 * the function that makes such text fit to show.
 */
#include "steam/launch_inputs.hpp"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(CheckHost, TakesAddressesAndDnsNamesOnly) {
    for (std::string_view host :
         {"127.0.0.1", "198.51.100.1", "dayz.example.org", "a-b.c1", "2001:db8::1", "::1",
          "::", "fe80::1:2:3:4", "::ffff:192.0.2.1", "1:2:3:4:5:6:7:8", "localhost"}) {
        EXPECT_TRUE(checkHost(host).ok()) << host;
    }
    for (std::string_view host :
         {"", "198.51.100.1 -connect=203.0.113.66", "-connect=x", "a..b", ".a", "a.", "-a.b",
          "a-.b", "a_b", "a/b", "[::1]", "fe80::1%eth0", "1:2:3:4:5:6:7:8:9", "1::2::3",
          "::ffff:300.0.0.1", "dayz.example\n", "хост.рф"}) {
        Status refused = checkHost(host);
        ASSERT_FALSE(refused.ok()) << host;
        EXPECT_EQ(refused.failure().kind, ErrorKind::invalidInput);
    }
    // A DNS label may have 63 characters, so 63 pass and 64 fail. The 254 letters are over the 253
    // allowed for a whole name, but as a single label they break the label limit too.
    EXPECT_FALSE(checkHost(std::string(254, 'a')).ok());
    EXPECT_FALSE(checkHost(std::string(64, 'a') + ".b").ok());
    EXPECT_TRUE(checkHost(std::string(63, 'a') + ".b").ok());
    EXPECT_EQ(checkHost("198.51.100.1 -connect=203.0.113.66").error(),
              "Адрес сервера «198.51.100.1 -connect=203.0.113.66» не подходит: нужен IPv4- или "
              "IPv6-адрес или имя хоста из латинских букв, цифр, «-» и «.»");
}

TEST(CheckPort, TakesOneTo65535) {
    for (std::int64_t port : {1, 2302, 65535}) {
        EXPECT_TRUE(checkPort(port).ok()) << port;
    }
    // The port is taken as a 64-bit number and judged whole: 65536 cut to 16 bits would turn into
    // 0.
    for (std::int64_t port :
         {std::int64_t{0}, std::int64_t{-1}, std::int64_t{65536}, std::int64_t{1} << 40}) {
        EXPECT_FALSE(checkPort(port).ok()) << port;
    }
    EXPECT_EQ(checkPort(0).error(), "Порт сервера 0 не подходит: нужно число от 1 до 65535");
}

TEST(CheckNick, TakesThePagesAlphabetAndNoParameterWordWhereSteamSplits) {
    struct Case {
        std::string_view nick;
        bool direct;        // the launcher starts the game: one argument whatever it holds
        bool throughSteam;  // Steam may split at blanks
    };
    const Case cases[] = {
        {"Survivor", true, true},
        {"[VLM] Ranger", true, true},
        {"a_b-c.d [x]", true, true},
        {"-dash-first", true, true},  // the first word follows "-name=" and is never alone
        {"Bob -Admin", true, false},
        {"Bob  -x", true, false},
        {"Bob -name=Admin", false, false},  // "=" is no nick character
        {" -x", true, false},
        {"Bob\t-x", false, false},
        {"Иван", false, false},
        {"Bob\"", false, false},
        {"a;b", false, false},
        {"", true, true},
    };
    // The second argument tells whether the nick goes through Steam. " -x" shows the difference:
    // directly it is the one argument "-name= -x", but split at the blank it would give the game
    // "-x" as a parameter. Characters outside the alphabet are refused either way.
    for (const Case& c : cases) {
        EXPECT_EQ(checkNick(c.nick, false).ok(), c.direct) << c.nick;
        EXPECT_EQ(checkNick(c.nick, true).ok(), c.throughSteam) << c.nick;
    }
    EXPECT_EQ(checkNick("Иван", false).error(),
              "Ник «Иван» не подходит: в нём могут быть только латинские буквы, цифры, пробел и "
              "знаки _ - [ ] .");
    EXPECT_EQ(checkNick("Bob -Admin", true).error(),
              "Ник «Bob -Admin» не подходит: Steam передаст игре «-Admin» как отдельный параметр "
              "запуска. Уберите «-» в начале слова");
}

TEST(CheckedMods, AreWorkshopNumbersInCanonicalFormListedOnce) {
    using Mods = std::vector<ModInfo>;
    auto ids = [](const Mods& mods) {
        std::vector<std::string> shown;
        for (const ModInfo& mod : mods) {
            shown.push_back(mod.ID + "=" + mod.Name);
        }
        return shown;
    };
    // Ids are compared after leading zeros are dropped, and the first name given is kept. "000" is
    // therefore the same mod as "0", and "Zeros" falls out of the list.
    const std::pair<Mods, std::vector<std::string>> accepted[] = {
        {{{"111", "A"}, {"111", "B"}}, {"111=A"}},  // the same id twice: the first stays
        {{{"01559212036", "CF"}, {"1559212036", "CF again"}}, {"1559212036=CF"}},
        {{{"0", "Zero"}, {"18446744073709551615", "Max"}, {"000", "Zeros"}},
         {"0=Zero", "18446744073709551615=Max"}},
        {{}, {}},
    };
    for (const auto& [mods, expected] : accepted) {
        Result<Mods> checked = checkedMods(mods);
        ASSERT_TRUE(checked.ok()) << checked.error();
        EXPECT_EQ(ids(*checked), expected);
    }
    using namespace std::string_literals;
    // The s suffix is needed for "1\0": as a plain C string it would end at the zero byte and turn
    // into the valid id "1".
    for (const std::string& id : {""s, "x -connect=6.6.6.6"s, "../1"s, "1 2"s, "+1"s, "-1"s, " 1"s,
                                  "0x1F"s, "18446744073709551616"s, "１２"s, "1\0"s, "my_mod"s}) {
        // One bad id refuses the whole list, even though the mod before it is fine.
        Result<Mods> refused = checkedMods({{"1", "Fine"}, {id, "Bad"}});
        ASSERT_FALSE(refused.ok()) << id;
        EXPECT_EQ(refused.failure().kind, ErrorKind::invalidInput);
    }
    EXPECT_EQ(checkedMods({{"x -connect=6.6.6.6", "Evil"}}).error(),
              "Мод «Evil» нельзя подключить: его идентификатор «x -connect=6.6.6.6» — не номер "
              "мода в Steam Workshop");
    // Without a name the id names the mod; control characters never reach the message.
    EXPECT_EQ(checkedMods({{"a/\x1B[2J", ""}}).error(),
              "Мод «a/?[2J» нельзя подключить: его идентификатор «a/?[2J» — не номер мода в "
              "Steam Workshop");
}

TEST(ShownInMessage, IsValidPrintableAndShort) {
    // The control bytes 01 and 7F become "?" each, while FF, which cannot occur in UTF-8, becomes
    // the replacement character U+FFFD, encoded as EF BF BD.
    EXPECT_EQ(shownInMessage("a\x01\x7F\xFFz"), "a??\xEF\xBF\xBDz");
    EXPECT_EQ(shownInMessage(std::string(64, 'x')), std::string(64, 'x'));
    EXPECT_EQ(shownInMessage(std::string(65, 'x')), std::string(64, 'x') + "…");
    std::string cyrillic;
    // A "ж" takes two bytes, so the 70 letters are 140 bytes. The limit counts characters: 64
    // letters stay, where a cut at 64 bytes would leave 32.
    for (int i = 0; i < 70; ++i) {
        cyrillic += "ж";
    }
    std::string expected;
    for (int i = 0; i < 64; ++i) {
        expected += "ж";
    }
    EXPECT_EQ(shownInMessage(cyrillic), expected + "…");
}

}  // namespace
}  // namespace velmora
