#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "core/result.hpp"

namespace velmora {

// The whole content of a file that the launcher reads but does not own (Steam's files, the
// avatar). Never more than `limit` bytes are held: a longer file fails like an unreadable one,
// so a damaged or hostile file cannot exhaust memory.
Result<std::string> readWholeFile(const std::filesystem::path& file, std::size_t limit);

}  // namespace velmora
