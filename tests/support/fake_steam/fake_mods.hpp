#pragma once

#include <string>
#include <vector>

#include "core/records.hpp"

namespace velmora::testsupport {

// A server's mod list of `count` mods with long readable names ("Quite A Long Mod Name 0", …)
// and Workshop numbers from 2000000000 on: long enough, from about 50 mods, to make Steam's
// command line too long for readable link names.
inline std::vector<ModInfo> manyMods(std::size_t count) {
    std::vector<ModInfo> mods;
    for (std::size_t i = 0; i < count; ++i) {
        mods.push_back(
            {std::to_string(2000000000 + i), "Quite A Long Mod Name " + std::to_string(i)});
    }
    return mods;
}

}  // namespace velmora::testsupport
