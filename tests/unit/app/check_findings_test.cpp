/*
 * Pins down how a launcher manifest is judged: which strings may pass as a CSS colour, which known
 * key a misspelt one suggests, and which findings come from reading the manifest and from asking
 * its servers. Manifest cases run as text through read(), which fills a ManifestReading, and
 * manifestFindings() turns that into findings. Server cases build a ServerStatus and a
 * ServerAnswer by hand, so no network is touched. Most comparisons go through codesAndPaths(),
 * which keeps order, so a changed order of findings fails as surely as a changed code. Russian
 * texts are compared whole in separate places, because users read them.
 */
#include <gtest/gtest.h>

#include "check/css_colour.hpp"
#include "check/manifest_findings.hpp"
#include "check/server_findings.hpp"

namespace velmora::check {
namespace {

// Only read() uses these, to satisfy manifestFromText().
const CommunitySettings settings{"1.4.0", "https://127.0.0.1:8443", "127.0.0.1", "", {}};

TEST(CheckCssColour, TakesWhatTheEnginesTakeAsAColour) {
    // Covers hex with 3, 4, 6 or 8 digits, names in any letter case with spaces around them, comma
    // and space syntax, angles with units, and numbers such as 1e2 or .5. Note that "none" passes
    // in the space form here and is refused in the comma form below.
    const char* colours[] = {
        "#a855f7", "#A855F7", "#abc", "#abcd", "#a855f7cc", " red ", "RebeccaPurple", "transparent",
        "currentColor", "Canvas", "rgb(168, 85, 247)", "rgba(168,85,247,0.5)", "rgb(66%, 33%, 97%)",
        "rgb(168 85 247)", "rgb(168 85 247 / 50%)", "rgb(none 85 247)", "rgb(1e2 .5 +3)",
        "hsl(270, 91%, 65%)", "hsl(270deg 91% 65% / .8)", "hsla(1turn,1%,1%)", "hwb(270 10% 3%)",
        "lab(60% 50 -70)", "lch(60 80 300deg)", "oklch(70% 0.2 300)", "oklab(0.7 0.1 -0.2)",
        "color(display-p3 0.6 0.3 0.9)", "color(srgb 1 0 0 / 0.5)",
        // Values only the engine works out are not judged.
        "rgb(calc(100 + 68) 85 247)", "var(--accent)", "color-mix(in srgb, red, blue)",
        "rgb(from red r g b)"};
    for (const char* colour : colours) {
        EXPECT_TRUE(mayBeCssColour(colour)) << colour;
    }
    // Each entry breaks one rule. "#a855f" has five digits, "a855f7" lacks the hash, "rgb(1, 2%,
    // 3)" mixes numbers and percentages in the comma form, "hsl(270, 91, 65)" omits the percent
    // signs that form needs, "hwb(1, 2%, 3%)" uses commas where only spaces are allowed, and
    // "rgb(1 2 3" is never closed.
    const char* notColours[] = {"",
                                "purpel",
                                "a855f7",
                                "#a855f",
                                "#ggg",
                                "#a855f7 red",
                                "rgb(1, 2)",
                                "rgb(1, 2%, 3)",
                                "rgb(1 2 3 4)",
                                "rgb(1, 2, 3 / 1)",
                                "rgb(1 2 3 /)",
                                "rgb(1px 2 3)",
                                "rgb(none, 2, 3)",
                                "hsl(270, 91, 65)",
                                "hwb(1, 2%, 3%)",
                                "lab(1 2)",
                                "rgb(1 2 3",
                                "notafunction(1 2 3)",
                                "color(cmyk 1 2 3)",
                                "color(srgb 1 2)",
                                "rgb(1 2 3 / 1deg)",
                                "rgb(. 2 3)",
                                "rgb(1e 2 3)"};
    for (const char* colour : notColours) {
        EXPECT_FALSE(mayBeCssColour(colour)) << colour;
    }
}

TEST(CheckLikelyMeant, SuggestsTheKnownKeyATypoStandsFor) {
    // The list holds close neighbours on purpose: "map" and "max" differ by one letter, and "mods"
    // is near both, so a loose match would pick the wrong key.
    const std::vector<std::string_view> known{"label", "host",         "port",  "query",
                                              "badge", "badgeColor",   "mods",  "map",
                                              "max",   "download_url", "sha256"};
    struct Case {
        const char* key;
        const char* meant;  // null: no suggestion
    };
    // Letter case and the separator do not count, so "downloadUrl" and "download-url" both reach
    // "download_url". Swapped letters are forgiven as in "prot" or "sha265", as is one letter too
    // many or too few: "mod" is one edit from "mods" but two from "map". Empty, very short or
    // distant keys get no suggestion, since a wrong hint is worse than none.
    const Case cases[] = {{"prot", "port"},
                          {"querry", "query"},
                          {"lable", "label"},
                          {"badgeColour", "badgeColor"},
                          {"BADGECOLOUR", "badgeColor"},
                          {"mod", "mods"},
                          {"downloadUrl", "download_url"},
                          {"download-url", "download_url"},
                          {"sha265", "sha256"},
                          {"mapp", "map"},
                          {"hots", "host"},
                          {"collection_id", nullptr},
                          {"xy", nullptr},
                          {"pingMs2", nullptr},
                          {"", nullptr},
                          {"a very long key that is like no field at all", nullptr}};
    for (const Case& c : cases) {
        const std::optional<std::string_view> meant = likelyMeant(c.key, known);
        // The null case needs its own branch: comparing a string_view with a null char pointer
        // would build a view from null, which is undefined.
        if (c.meant == nullptr) {
            EXPECT_FALSE(meant.has_value()) << c.key << " -> " << meant.value_or("");
        } else {
            // The placeholder turns a lacking suggestion into a readable mismatch instead of an
            // exception.
            EXPECT_EQ(meant.value_or("(none)"), c.meant) << c.key;
        }
    }
}

// Reads a manifest and returns what was noted on the way. The default list limit is far above what
// these tests write, so lists are cut only where a test passes a smaller one.
ManifestReading read(const std::string& text, std::size_t maxListItems = 10'000) {
    ManifestReading reading;
    ManifestLimits limits;
    limits.maxListItems = maxListItems;
    (void)manifestFromText(text, settings, limits, &reading);
    return reading;
}

// Builds one server that by itself yields no findings. The extra text goes in before the closing
// brace, so it must be empty or begin with a comma.
std::string server(const std::string& extra) {
    return R"({"label": "A", "host": "127.0.0.1", "port": 2302, "query": 27016)" + extra + "}";
}

std::vector<std::string> codesAndPaths(const std::vector<Finding>& findings) {
    std::vector<std::string> out;
    for (const Finding& finding : findings) {
        // A finding about the whole document has an empty path, which leaves a trailing space, as
        // in the expected "not-json ".
        out.push_back(finding.code + " " + finding.path);
    }
    return out;
}

TEST(CheckManifestFindings, EachPlaceTheLauncherReadsOtherThanWritten) {
    // Here `what` only labels a failure, and `found` lists the expected findings in order; an
    // empty list means the manifest must pass without remark.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> found;
    };
    // The outer object is left open so that a case can add top-level keys; each user of this
    // string must supply the closing brace.
    const std::string good = R"({"servers": [)" + server("") + "]";
    // One mistake should give one finding: a port written as text is reported as wrong-type and
    // not also as bad-port. The refused values sit just outside the rules: a space in the host,
    // port 0, query port 70000 above the 65535 maximum, and a mod id with a letter l among its
    // digits. A sha256 that is a number gets bad-sha256 rather than wrong-type, while 64 capital
    // A's pass because hex digits may be in either case.
    const Case cases[] = {
        {"nothing to say", good + "}", {}},
        {"a key of the wrong type; its field is not judged again",
         R"({"servers": [{"label": "A", "host": "127.0.0.1", "port": "2302", "query": 27016}]})",
         {"wrong-type servers[0].port"}},
        {"a server of the wrong type is judged no further",
         R"({"servers": [)" + server("") + R"(, "B"]})",
         {"wrong-type servers[1]"}},
        {"unknown keys, at the top and in a server",
         R"({"servers": [)" + server(R"(, "prot": 2402)") + R"(], "sha265": "x", "extra": 1})",
         {"unknown-key servers[0].prot", "unknown-key sha265", "unknown-key extra"}},
        {"hosts, ports and mod ids the launch refuses",
         R"({"servers": [{"label": "A", "host": "play server", "port": 0, "query": 70000,
              "mods": [{"id": "1559212036", "name": "CF"}, {"id": "15592l2036", "name": "X"}]}]})",
         {"bad-host servers[0].host", "bad-port servers[0].port", "bad-query-port servers[0].query",
          "bad-mod-id servers[0].mods[1].id"}},
        {"a badge colour the page does not take",
         R"({"servers": [)" + server(R"(, "badge": "DLC", "badgeColor": "purpel")") + "]}",
         {"bad-badge-color servers[0].badgeColor"}},
        {"download keys that match no file",
         good + R"(, "sha256": "abc", "signature": "not base64!"})",
         {"bad-sha256 sha256", "bad-signature signature"}},
        {"a sha256 that is not text", good + R"(, "sha256": 5})", {"bad-sha256 sha256"}},
        {"a checksum in capitals is a checksum",
         good + R"(, "sha256": ")" + std::string(64, 'A') + R"("})",
         {}},
        {"no servers", R"({"servers": []})", {"no-servers servers"}},
        {"not JSON", R"({"servers": [)", {"not-json "}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(codesAndPaths(manifestFindings(read(c.text))), c.found) << c.what;
    }

    // Three servers against a limit of 2: the surplus one is reported once for the list, and the
    // message gives both numbers, 3 found and 2 read.
    const std::vector<Finding> cut = manifestFindings(
        read(R"({"servers": [)" + server("") + "," + server("") + "," + server("") + "]}", 2));
    // This has to be an ASSERT, because the next check indexes the first element.
    ASSERT_EQ(codesAndPaths(cut), (std::vector<std::string>{"list-cut servers"}));
    EXPECT_EQ(cut[0].text,
              "Список длиннее предела лаунчера: элементов в нём 3, прочтены будут только первые 2");
}

TEST(CheckManifestFindings, SaysWhatTheLauncherDoesInsteadAndWhereToLook) {
    // One server with four separate mistakes. The wrong type makes the launcher reject the whole
    // manifest, yet the other three must still be reported, so an author can correct them in one
    // pass.
    const std::vector<Finding> found = manifestFindings(
        read(R"({"servers": [{"label": "A", "host": "127.0.0.1", "port": "2302", "query": 27016,
                "prot": 1, "badgeColor": "purpel", "mods": [{"id": "x1", "name": "CF"}]}]})"));
    // Stops the test before the indexing below if a finding is lost. The order is that of the
    // checks and not of the text: the mod comes before badgeColor although it is written after it.
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].group, Finding::Group::server);
    EXPECT_EQ(found[0].server, 0u);
    EXPECT_EQ(found[0].text,
              "Значение неверного типа: ожидалось целое число, получено: строка. Из-за него "
              "лаунчер отвергнет весь манифест и покажет встроенный список серверов");
    // "port" is suggested even though the same server already has that key.
    EXPECT_EQ(found[1].text,
              "Неизвестный ключ «prot»: лаунчер его пропустит. Возможно, имелся в виду «port»");
    EXPECT_EQ(found[2].text,
              "Мод «CF» нельзя подключить: его идентификатор «x1» — не номер мода в Steam "
              "Workshop. Лаунчер откажет в запуске игры на этом сервере");
    EXPECT_EQ(found[3].text,
              "badgeColor «purpel» — не цвет CSS: лаунчер покрасит значок в свой цвет по умолчанию");
}

// Pairs two successful replies. Either half of a ServerAnswer may hold a Failure instead, which
// the silent-server cases below build directly.
ServerAnswer answer(A2SInfo info, ServerRules rules) {
    return {std::move(info), std::move(rules)};
}

TEST(CheckServerFindings, TheServersOwnWordAgainstTheManifest) {
    ServerStatus listed;
    listed.Host = "127.0.0.1";
    listed.Port = 2302;
    listed.Query = 27016;
    // The four entries each meet a different fate against the server's list below: the same id
    // under another name, the same number with a leading zero, an id the server does not load, and
    // an id one digit off under the same name.
    listed.Mods = std::vector<ModInfo>{{"1559212036", "CF"},
                                       {"01564026768", "COT"},
                                       {"1111111111", "Old Map"},
                                       {"2222222222", "BaseBuilding"}};
    A2SInfo info;
    info.GamePort = 2302;
    ServerRules rules;
    // Mods are matched by number first, so the differing names of 1559212036 do not matter, and
    // 01564026768 equals 1564026768. The last two show the remaining rules: "basebuilding" pairs
    // with "BaseBuilding" regardless of case, and a mod without an id is passed over, as there is
    // no number to compare.
    rules.Mods = {{"1559212036", "Community Framework"},
                  {"1564026768", "Community Online Tools"},
                  {"3333333333", "Trader"},
                  {"2222222223", "basebuilding"},
                  {"", "Private pack"}};

    // The server's mods are judged first, then the manifest entries left without a partner.
    // Indexes in the paths are positions in the manifest: BaseBuilding is mods[3] and Old Map
    // mods[2]. Trader has no entry there, so its path ends at the list. The id that differs is
    // reported once, not also as one missing and one superfluous mod.
    const std::vector<Finding> mods = serverFindings(4, listed, answer(info, rules), true);
    EXPECT_EQ(codesAndPaths(mods), (std::vector<std::string>{
                                       "mod-missing-in-manifest servers[4].mods",
                                       "mod-id-differs servers[4].mods[3].id",
                                       "mod-not-on-server servers[4].mods[2]",
                                   }));
    EXPECT_EQ(mods[0].text,
              "Сервер требует мод 3333333333 «Trader», которого нет в манифесте: лаунчер его не "
              "скачает, и игрока не пустят на сервер");
    EXPECT_EQ(mods[1].text,
              "Мод «basebuilding» сервер требует под номером 2222222223, а в манифесте он "
              "«BaseBuilding» под номером «2222222222»: вероятно, опечатка в id");
    EXPECT_EQ(mods[2].text,
              "Мод 1111111111 «Old Map» из манифеста сервер не загружает: лаунчер скачает и "
              "подключит его зря");

    struct Case {
        const char* what;
        std::int64_t gamePort;
        bool passworded;
        std::vector<std::string> dlc;
        std::string badge;
        std::vector<std::string> found;
    };
    // A game port of 0 means the reply did not carry one, so it is not compared with 2302. Two
    // DLCs without a badge give two findings with the same path, one for each DLC.
    const Case cases[] = {
        {"as the manifest says", 2302, false, {}, "", {}},
        {"a reply without the game port", 0, false, {}, "", {}},
        {"another game port", 2402, false, {}, "", {"game-port-differs servers[0].port"}},
        {"a password", 2302, true, {}, "", {"passworded servers[0]"}},
        {"DLC without a badge",
         2302,
         false,
         {"Livonia", "Frostline"},
         "",
         {"dlc-without-badge servers[0].badge", "dlc-without-badge servers[0].badge"}},
        {"DLC with a badge", 2302, false, {"Livonia"}, "Livonia", {}},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one case's badge from leaking into the next.
        ServerStatus plain = listed;
        // Without this the four listed mods would be reported in each case, since the rules built
        // here name no mods.
        plain.Mods.reset();
        plain.Badge = c.badge;
        A2SInfo said;
        said.GamePort = c.gamePort;
        said.Passworded = c.passworded;
        ServerRules required;
        required.DLC = c.dlc;
        EXPECT_EQ(codesAndPaths(serverFindings(0, plain, answer(said, required), true)), c.found)
            << c.what;
    }
    A2SInfo otherPort;
    otherPort.GamePort = 2402;
    // The empty rules name no mods, so all four manifest entries count as not on the server. A
    // fifth finding would mean port 2402 had been compared with 2302 despite the false flag.
    EXPECT_EQ(serverFindings(0, listed, answer(otherPort, {}), false).size(), 4u)
        << "a port the reader skipped is not compared; the mods still are";

    const Failure timedOut{"Connection timed out", ErrorKind::timeout};
    // Both queries fail, but only the state query is reported: a server that is silent needs one
    // finding, not two.
    const std::vector<Finding> silent = serverFindings(1, listed, {timedOut, timedOut}, true);
    ASSERT_EQ(codesAndPaths(silent), (std::vector<std::string>{"not-answering servers[1].query"}));
    EXPECT_EQ(silent[0].text,
              "Сервер не ответил на запрос состояния (A2S_INFO, порт 27016): Connection timed "
              "out. Лаунчер покажет его недоступным");
    // The state reply arrived and its port agrees, so the unreadable rules are the only finding.
    // The mods must not be compared then, or all four would wrongly appear as not loaded by the
    // server.
    EXPECT_EQ(codesAndPaths(serverFindings(1, listed, {info, timedOut}, true)),
              (std::vector<std::string>{"rules-unreadable servers[1].mods"}));
}

}  // namespace
}  // namespace velmora::check
