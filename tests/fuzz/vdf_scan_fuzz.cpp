// Feeds arbitrary bytes to the scans of Steam's files: the three expressions and the
// KeyValues block reader. On short inputs each expression matcher must find exactly what
// std::regex finds for the expression; on any input every match must keep to the expression's
// shape and lie inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

#include "core/key_values.hpp"
#include "steam/vdf_patterns.hpp"

namespace {

using velmora::AccountBlock;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool inside(std::string_view part, std::string_view text) {
    return part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size();
}

// The expressions with \s spelled out: std::regex would widen it to the vertical tab.
void compareWithTheExpressions(const std::string& text) {
    static const std::regex library(R"re("path"[\t\n\f\r ]+"((?:[^"\\]|\\[\s\S])+)")re");
    static const std::regex account(R"re("(7656[0-9]{10,})"[\t\n\f\r ]*\{([^}]*)\})re");
    static const std::regex field(R"re("MostRecent"[\t\n\f\r ]*"([^"]*)")re");

    std::vector<std::string_view> values = velmora::libraryPathPattern.findAll(text);
    std::size_t i = 0;
    for (std::sregex_iterator m(text.begin(), text.end(), library), end; m != end; ++m, ++i) {
        require(i < values.size() && values[i] == m->str(1));
    }
    require(i == values.size());

    std::vector<AccountBlock> blocks = velmora::accountBlockPattern.findAll(text);
    i = 0;
    for (std::sregex_iterator m(text.begin(), text.end(), account), end; m != end; ++m, ++i) {
        require(i < blocks.size() && blocks[i].id == m->str(1) && blocks[i].body == m->str(2));
    }
    require(i == blocks.size());

    std::smatch first;
    require(velmora::vdfField(text, "MostRecent") ==
            (std::regex_search(text, first, field) ? first.str(1) : std::string()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (size <= 512) {
        compareWithTheExpressions(text);
    }
    for (std::string_view value : velmora::libraryPathPattern.findAll(text)) {
        require(inside(value, text) && !value.empty());
        // Every quote inside the value is taken by the backslash before it.
        std::size_t run = 0;
        for (char c : value) {
            require(c != '"' || run % 2 == 1);
            run = c == '\\' ? run + 1 : 0;
        }
        require(run % 2 == 0);
    }
    for (const AccountBlock& block : velmora::accountBlockPattern.findAll(text)) {
        require(inside(block.id, text) && inside(block.body, text));
        require(block.id.starts_with("7656") && block.id.size() >= 14);
        require(block.body.find('}') == block.body.npos);
        require(velmora::vdfField(block.body, "PersonaName").find('"') == std::string::npos);
    }
    constexpr std::string_view path[] = {"Registry", "HKCU",  "Software",
                                         "Valve",    "Steam", "ActiveProcess"};
    (void)velmora::keyValuesBlock(text, path);
    return 0;
}
