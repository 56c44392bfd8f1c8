#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace velmora::platform {

// Replaces a file's whole content so that readers, a killed process or a full disk leave either
// the old content or the new one, never a part: the bytes go to a new file beside it, reach the
// disk, and only then take its place. On failure the old file is untouched and nothing is left
// behind. A symbolic link at `path` is replaced itself: callers follow links they mean to keep.
// A file marked read-only (no write permission for its owner on Linux, the read-only attribute
// on Windows), or one this user may not write, is refused as writing it in place would be.
Status writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace velmora::platform
