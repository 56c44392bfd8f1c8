/*
 * Builds the game's argument list from a server's address and the player's settings, and measures
 * such a list. gameArguments puts the fixed options first and the words from splitParams last.
 * commandLineBytes only counts, so keeping a list under steamArgumentLimit is left to the caller.
 */
#include "steam/game_arguments.hpp"

#include "core/utf8.hpp"

namespace velmora {

std::vector<std::string> splitParams(std::string_view params) {
    std::vector<std::string> words;
    std::string word;
    std::size_t at = 0;
    while (at < params.size()) {
        // A byte that starts no well-formed sequence is part of a word, never a separator.
        const CodePoint c = codePointAt(params, at);
        // A malformed byte has length 0; stepping by one keeps the loop moving.
        const std::size_t step = c.length == 0 ? 1 : c.length;
        if (c.length != 0 && isUnicodeWhiteSpace(c.value)) {
            // Leading or repeated white space finds the word empty and adds nothing.
            if (!word.empty()) {
                words.push_back(std::move(word));
                word.clear();
            }
        } else {
            word.append(params, at, step);
        }
        at += step;
    }
    if (!word.empty()) {
        words.push_back(std::move(word));
    }
    return words;
}

std::vector<std::string> gameArguments(std::string_view modParam, std::string_view host,
                                       std::int64_t port, std::string_view name,
                                       std::string_view params) {
    std::vector<std::string> arguments;
    if (!modParam.empty()) {
        arguments.push_back("-mod=" + std::string(modParam));
    }
    arguments.push_back("-connect=" + std::string(host));
    arguments.push_back("-port=" + std::to_string(port));
    arguments.push_back("-nolauncher");
    arguments.push_back("-world=empty");
    arguments.push_back("-name=" + std::string(name));
    for (std::string& word : splitParams(params)) {
        arguments.push_back(std::move(word));
    }
    return arguments;
}

std::size_t commandLineBytes(std::span<const std::string> arguments) {
    // One joining space between neighbours: {"-a", "-bc"} counts 1 + 2 + 3 = 6. The empty list is
    // handled apart because size() - 1 would wrap round.
    std::size_t bytes = arguments.empty() ? 0 : arguments.size() - 1;
    for (const std::string& argument : arguments) {
        bytes += argument.size();
    }
    return bytes;
}

}  // namespace velmora
