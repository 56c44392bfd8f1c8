#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace velmora::platform {

// The program `name` as a shell finds it on PATH (an executable regular file), as an absolute
// path, so that starting it in another working folder starts the same program. Only absolute
// PATH elements are searched: an empty or relative element names a folder relative to wherever
// the program is started (the game folder, for one). Fails with the system's text for a missing
// file when no element holds it.
Result<std::filesystem::path> findProgramOnPath(std::string_view name);

}  // namespace velmora::platform
