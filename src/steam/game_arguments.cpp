#include "steam/game_arguments.hpp"

#include "core/utf8.hpp"

namespace velmora {
namespace {

// The code point of the well-formed sequence of `length` bytes at `at`.
char32_t decode(std::string_view text, std::size_t at, std::size_t length) {
    auto byte = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(text[at + i]));
    };
    if (length == 1) {
        return byte(0);
    }
    char32_t point = byte(0) & (0xFFu >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        point = (point << 6) | (byte(i) & 0x3Fu);
    }
    return point;
}

// Unicode's White_Space property.
bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

std::vector<std::string> splitParams(std::string_view params) {
    std::vector<std::string> words;
    std::string word;
    std::size_t at = 0;
    while (at < params.size()) {
        // A byte that starts no well-formed sequence is part of a word, never a separator.
        std::size_t length = utf8SequenceLength(params, at);
        std::size_t step = length == 0 ? 1 : length;
        if (length != 0 && isWhiteSpace(decode(params, at, length))) {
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

std::size_t commandLineBytes(const std::vector<std::string>& arguments) {
    std::size_t bytes = arguments.empty() ? 0 : arguments.size() - 1;
    for (const std::string& argument : arguments) {
        bytes += argument.size();
    }
    return bytes;
}

}  // namespace velmora
