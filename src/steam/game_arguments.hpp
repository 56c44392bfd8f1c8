#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The user's extra launch parameters, split into words at runs of white space (any Unicode
// white space); quotes and every other character have no special meaning.
std::vector<std::string> splitParams(std::string_view params);

// The game's command line after the program, in this order: "-mod=" and `modParam` (only when
// it is not empty), "-connect=" and the host, "-port=" and the port in decimal, "-nolauncher",
// "-world=empty", "-name=" and the player's name, then the words of `params`.
std::vector<std::string> gameArguments(std::string_view modParam, std::string_view host,
                                       std::int64_t port, std::string_view name,
                                       std::string_view params);

// Linux Steam silently drops a command line over about 1000 bytes, so the arguments it is given
// are kept below this many bytes, counted with one space between them.
inline constexpr std::size_t steamArgumentLimit = 900;

std::size_t commandLineBytes(std::span<const std::string> arguments);

}  // namespace velmora
