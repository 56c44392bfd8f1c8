#include "core/mod.hpp"

#include <charconv>

namespace velmora {

std::optional<mod> toMod(const ModInfo& info) {
    const std::string& text = info.ID;
    // from_chars takes no sign and no spaces for an unsigned type, but it stops quietly at
    // the first non-digit, so the whole text must have been consumed.
    std::uint64_t id = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, id, 10);
    if (text.empty() || error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return mod{info, id};
}

}  // namespace velmora
