#pragma once

#include <cstdint>
#include <string_view>

namespace velmora {

struct Version {
    std::int64_t major = 0;
    std::int64_t minor = 0;
    std::int64_t patch = 0;

    friend auto operator<=>(const Version&, const Version&) = default;
};

// Lenient on purpose: community version texts come as "v1.5", " 1.4.0-beta", "1.4.0.1"; what
// cannot be read as a number counts as 0.
Version parseVer(std::string_view text);

// True when `candidate` names a newer version than `reference`.
bool versionNewer(std::string_view candidate, std::string_view reference);

}  // namespace velmora
