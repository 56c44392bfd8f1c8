#pragma once

#include <filesystem>

#include "core/result.hpp"

namespace velmora::platform {

// Starts `program` without arguments in `workingFolder`, with this process's environment, and
// does not wait for it. Fails with the system's text when it cannot be started.
Status startDetached(const std::filesystem::path& program,
                     const std::filesystem::path& workingFolder);

}  // namespace velmora::platform
