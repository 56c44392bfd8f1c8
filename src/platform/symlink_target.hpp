#pragma once

#include <filesystem>

#include "core/result.hpp"

namespace velmora::platform {

// Where a chain of symbolic links at `path` ends: `path` itself when it is no link (or does not
// exist), else the file the last link names, which need not exist yet. Fails on a loop.
Result<std::filesystem::path> symlinkTarget(const std::filesystem::path& path);

}  // namespace velmora::platform
