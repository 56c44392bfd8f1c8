/*
 * Turns a Script into lines of text and back, so that a test and the library can exchange it
 * through a file. `formatScript` writes one keyword line per setting and `parseScript` reads the
 * same lines, leaving each item's phases as raw text. `parsePhases` decodes that text in a
 * separate step, so a malformed phase passes `parseScript` and throws only there.
 */
#include "fake_steam_script.hpp"

#include <sstream>
#include <stdexcept>

namespace velmora::fake_steam_client {
namespace {

std::uint64_t number(std::string_view text) {
    // A negative counter is written as the unsigned number it wraps to.
    if (text.starts_with('-')) {
        // Unsigned subtraction wraps, so "-5" becomes 2^64 - 5; a lone "-" leaves an empty rest
        // and throws.
        return 0 - number(text.substr(1));
    }
    if (text.empty()) {
        throw std::invalid_argument("empty number in a fake Steam script");
    }
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            throw std::invalid_argument("bad number in a fake Steam script: " + std::string(text));
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// Empty parts are kept: "a,,b" gives three parts and an empty text gives one. The parts are views
// into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Runs one step past the last character, so that the end of the text closes the final part as
    // a separator would.
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at == text.size() || text[at] == separator) {
            parts.push_back(text.substr(start, at - start));
            start = at + 1;
        }
    }
    return parts;
}

}  // namespace

std::string formatScript(const Script& script) {
    std::ostringstream out;
    out << "init " << (script.initResult ? 1 : 0) << "\n";
    out << "handle " << script.handleFrom << "\n";
    for (const auto& [id, phases] : script.items) {
        out << "item " << id << " " << phases << "\n";
    }
    if (!script.fault.call.empty()) {
        out << "fault " << script.fault.call << " " << script.fault.action << "\n";
    }
    for (std::uint64_t id : script.refused) {
        out << "refuse " << id << "\n";
    }
    for (std::uint32_t app : script.dlc) {
        out << "dlc " << app << "\n";
    }
    return out.str();
}

Script parseScript(std::string_view text) {
    Script script;
    // Drops the default accessor, so a script without a handle line names none.
    script.handleFrom.clear();
    // Lines that match no form below are skipped, among them the empty part after the final
    // newline.
    for (std::string_view line : split(text, '\n')) {
        std::vector<std::string_view> words = split(line, ' ');
        if (words.size() >= 2 && words[0] == "init") {
            script.initResult = words[1] == "1";
        } else if (words.size() >= 2 && words[0] == "handle") {
            script.handleFrom = std::string(words[1]);
        } else if (words.size() >= 2 && words[0] == "item") {
            // The phases contain spaces themselves, so they are cut from the line and not taken
            // from `words`. In "item 42 0 4" the search starts at the id, offset 5, finds the
            // space at 7 and leaves "0 4".
            std::size_t phasesAt = line.find(' ', words[0].size() + 1);
            std::string_view rest =
                phasesAt == std::string_view::npos ? std::string_view() : line.substr(phasesAt + 1);
            script.items[number(words[1])] = std::string(rest);
        } else if (words.size() == 3 && words[0] == "fault") {
            script.fault = Fault{std::string(words[1]), std::string(words[2])};
        } else if (words.size() == 2 && words[0] == "refuse") {
            script.refused.insert(number(words[1]));
        } else if (words.size() == 2 && words[0] == "dlc") {
            script.dlc.insert(static_cast<std::uint32_t>(number(words[1])));
        }
    }
    return script;
}

std::vector<Phase> parsePhases(std::string_view text) {
    std::vector<Phase> phases;
    for (std::string_view word : split(text, ' ')) {
        if (word.empty()) {
            continue;
        }
        Phase phase;
        // "4,16@50/100" has its @ at 4: the states are 4 and 16, the counters 50 and 100. Without
        // an @ the whole word is states and the counters stay 0.
        std::size_t at = word.find('@');
        for (std::string_view state : split(word.substr(0, at), ',')) {
            phase.states.push_back(static_cast<std::uint32_t>(number(state)));
        }
        if (at != std::string_view::npos) {
            std::vector<std::string_view> counters = split(word.substr(at + 1), '/');
            // Both counters are required: "@50" and "@1/2/3" are refused.
            if (counters.size() != 2) {
                throw std::invalid_argument("bad counters in a fake Steam script: " +
                                            std::string(word));
            }
            phase.downloaded = number(counters[0]);
            phase.total = number(counters[1]);
        }
        phases.push_back(std::move(phase));
    }
    return phases;
}

}  // namespace velmora::fake_steam_client
