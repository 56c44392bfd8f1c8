#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "core/result.hpp"

namespace velmora::platform {

// The whole content of a regular file of at most `limit` bytes; a symbolic link at the path is
// followed. Anything else fails at once, without blocking and without reading it: a FIFO
// (whose open would wait for a writer), a device such as /dev/zero (which never ends), a
// folder, or a larger file.
Result<std::string> readRegularFile(const std::filesystem::path& path, std::size_t limit);

}  // namespace velmora::platform
