#pragma once

#include <cstdint>
#include <optional>

#include "core/records.hpp"

namespace velmora {

// A Workshop mod paired with its numeric id; exists only inside the back end.
struct mod {
    ModInfo info;
    std::uint64_t id = 0;
};

// A ModInfo whose ID is not a plain unsigned decimal number that fits in 64 bits gets no mod.
std::optional<mod> toMod(const ModInfo& info);

}  // namespace velmora
