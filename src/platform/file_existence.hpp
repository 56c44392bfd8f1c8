#pragma once

#include <filesystem>

namespace velmora::platform {

// Whether a path leads to a file or a folder. Both look at what the path leads to, following
// symbolic links and junctions; any error (missing, access denied, a link whose target is gone)
// counts as "does not exist".
bool fileExists(const std::filesystem::path& path);  // exists and is not a folder
bool dirExists(const std::filesystem::path& path);   // exists and is a folder
// Exists and is a regular file: not a folder, a FIFO, a socket or a device, whose opening or
// loading could block or never end.
bool regularFileExists(const std::filesystem::path& path);

}  // namespace velmora::platform
