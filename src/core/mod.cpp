#include "core/mod.hpp"

#include <charconv>

namespace velmora {

std::optional<mod> toMod(const ModInfo& info) {
    const std::string& text = info.ID;
    // from_chars would accept neither a sign nor spaces for an unsigned type, but it would
    // stop early at a letter: require the whole text to be digits.
    std::uint64_t id = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, id, 10);
    if (text.empty() || error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return mod{info, id};
}

}  // namespace velmora
