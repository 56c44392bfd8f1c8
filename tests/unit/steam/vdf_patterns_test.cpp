#include "steam/vdf_patterns.hpp"

#include <random>
#include <regex>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using Values = std::vector<std::string_view>;

TEST(LibraryPathPattern, FindsEveryQuotedPathAfterWhiteSpace) {
    const std::pair<std::string_view, Values> cases[] = {
        {"\"path\"\t\t\"C:\\\\Steam\"", {"C:\\\\Steam"}},  // as written: doubled
        {"\"path\" \"a\" \"path\"\n\r\f \"b\"", {"a", "b"}},
        {"\"path\"\"glued\"", {}},                // white space is required
        {"\"path\"\v\"x\"", {}},                  // a vertical tab is no white space here
        {"\"Path\" \"x\" \"PATH\" \"y\"", {}},    // the key is lower case
        {"\"path\" \"\" \"path\" \"y\"", {"y"}},  // an empty value is no match
        {"\"path\" \"line\nbreak\"", {"line\nbreak"}},
        {"\"path\" \"unclosed", {}},
        {"\"path\" \"x\"\"path\" \"y\"", {"x", "y"}},
        {"\"path\" \"\"path\" \"z\"", {"z"}},  // the second quote starts the next key
        // Escapes as Steam writes them: a backslash takes the character after it.
        {R"("path" "/mnt/a \"b\" c")", {R"(/mnt/a \"b\" c)"}},
        {R"("path" "D:\\" "path" "E:\\x")", {R"(D:\\)", R"(E:\\x)"}},
        {R"("path" "x\" "path" "y")", {R"(x\" )"}},  // the quote after x is taken
        {R"("path" "\")", {}},                       // its closing quote is taken: unclosed
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(libraryPathPattern.findAll(text), expected) << text;
    }
}

TEST(VdfUnescape, ReadsTheTwoEscapesSteamWritesInPaths) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"(D:\\SteamLibrary)", R"(D:\SteamLibrary)"},
        {R"(/mnt/a \"b\")", R"(/mnt/a "b")"},
        {R"(E:\\\odd)", R"(E:\\odd)"},     // three become two
        {R"(F:\\\\four)", R"(F:\\four)"},  // four become two
        {R"(C:\new)", R"(C:\new)"},        // any other backslash stands for itself
        {R"(end\)", R"(end\)"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(vdfUnescape(value), expected) << value;
    }
}

TEST(AccountBlockPattern, FindsSteamIdBlocksUpToTheirFirstClosingBrace) {
    struct Case {
        std::string_view text;
        std::vector<std::pair<std::string_view, std::string_view>> blocks;
    };
    const Case cases[] = {
        {"\"76561198000000001\"\n\t{\n\t\t\"PersonaName\"\t\t\"Ann\"\n\t}",
         {{"76561198000000001", "\n\t\t\"PersonaName\"\t\t\"Ann\"\n\t"}}},
        {"\"76561198000000001\"{}", {{"76561198000000001", ""}}},
        {"\"76560000000000\" {a}", {{"76560000000000", "a"}}},  // 7656 and ten digits: the least
        {"\"7656123456789\" {a}", {}},                          // 7656 and nine: too short
        {"\"86561198000000001\" {a}", {}},
        {"\"76561198000000001\" x {a}", {}},
        {"\"76561198000000001\" { \"a\" { \"b\" } } \"76561198000000002\" {c}",
         {{"76561198000000001", " \"a\" { \"b\" "}, {"76561198000000002", "c"}}},
        {"\"76561198000000001\" { unclosed", {}},
        {"\"users\" { \"76561198000000001\" {a} \"765611980000000021\" {b} }",
         {{"76561198000000001", "a"}, {"765611980000000021", "b"}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string_view, std::string_view>> found;
        for (const AccountBlock& block : accountBlockPattern.findAll(c.text)) {
            found.emplace_back(block.id, block.body);
        }
        EXPECT_EQ(found, c.blocks) << c.text;
    }
}

TEST(VdfField, IsTheFirstQuotedValueOfTheKeyWithItsCase) {
    const std::tuple<std::string_view, std::string_view, std::string> cases[] = {
        {"\"PersonaName\"\t\t\"Ann\"", "PersonaName", "Ann"},
        {"\"PersonaName\"\"Ann\"", "PersonaName", "Ann"},  // white space is optional
        {"\"MostRecent\" \"\"", "MostRecent", ""},         // an empty value is a value
        {"\"personaname\" \"Ann\"", "PersonaName", ""},
        {"\"XPersonaName\" \"Ann\"", "PersonaName", ""},
        {"\"PersonaName\" x \"PersonaName\" \"Bob\"", "PersonaName", "Bob"},
        {"\"MostRecent\" \"1\" \"MostRecent\" \"0\"", "MostRecent", "1"},
        {"\"MostRecent\" \"1", "MostRecent", ""},
        {"", "MostRecent", ""},
    };
    for (const auto& [body, key, expected] : cases) {
        EXPECT_EQ(vdfField(body, key), expected) << body;
    }
}

// The matchers against the expressions themselves, run by std::regex on short random texts
// made of the pieces the expressions care about. [\t\n\f\r ] stands for \s, which std::regex
// would widen to the vertical tab.
TEST(VdfPatterns, AgreeWithTheExpressionsOnRandomTexts) {
    const std::regex library(R"re("path"[\t\n\f\r ]+"((?:[^"\\]|\\[\s\S])+)")re");
    const std::regex account(R"re("(7656[0-9]{10,})"[\t\n\f\r ]*\{([^}]*)\})re");
    const std::regex field(R"re("PersonaName"[\t\n\f\r ]*"([^"]*)")re");
    const std::string_view pieces[] = {
        "\"path\"",   "\"PersonaName\"",       "\"", " ", "\t", "\n", "\v", "x", "{", "}", "7656",
        "0123456789", "\"76561198000000001\"", "\\"};
    std::mt19937 random(20260101);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (int i = std::uniform_int_distribution(0, 24)(random); i > 0; --i) {
            text += pieces[std::uniform_int_distribution<std::size_t>(
                0, std::size(pieces) - 1)(random)];
        }

        Values libraryExpected;
        for (std::sregex_iterator m(text.begin(), text.end(), library), end; m != end; ++m) {
            libraryExpected.push_back(std::string_view(text).substr(
                static_cast<std::size_t>(m->position(1)), static_cast<std::size_t>(m->length(1))));
        }
        EXPECT_EQ(libraryPathPattern.findAll(text), libraryExpected) << text;

        std::vector<std::string> accountExpected, accountFound;
        for (std::sregex_iterator m(text.begin(), text.end(), account), end; m != end; ++m) {
            accountExpected.push_back(m->str(1) + "|" + m->str(2));
        }
        for (const AccountBlock& block : accountBlockPattern.findAll(text)) {
            accountFound.push_back(std::string(block.id) + "|" + std::string(block.body));
        }
        EXPECT_EQ(accountFound, accountExpected) << text;

        std::smatch first;
        EXPECT_EQ(vdfField(text, "PersonaName"),
                  std::regex_search(text, first, field) ? first.str(1) : "")
            << text;
    }
}

// Inputs that make a backtracking engine take quadratic time or overflow its stack; here they
// must simply come back with the right answer.
TEST(VdfPatterns, AdversarialFilesComeBackWhole) {
    std::string spaces = "\"path\"" + std::string(4 << 20, ' ');
    EXPECT_TRUE(libraryPathPattern.findAll(spaces).empty());
    EXPECT_EQ(libraryPathPattern.findAll(spaces + "\"D:\\\\Games\"").size(), 1u);

    std::string unclosed;
    for (int i = 0; i < 100000; ++i) {
        unclosed += "\"76561198000000001\" {\"PersonaName\" \"x\"\n";
    }
    EXPECT_TRUE(accountBlockPattern.findAll(unclosed).empty());
    EXPECT_EQ(accountBlockPattern.findAll(unclosed + "}").size(), 1u);
    EXPECT_EQ(vdfField(std::string(1 << 20, '"') + "\"PersonaName\" \"x\"", "PersonaName"), "x");
}

}  // namespace
}  // namespace velmora
