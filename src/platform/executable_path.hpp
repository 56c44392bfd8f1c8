#pragma once

#include <filesystem>

#include "core/result.hpp"

namespace velmora::platform {

// Absolute path of the running executable, whatever the current folder or the start path.
Result<std::filesystem::path> executablePath();

}  // namespace velmora::platform
