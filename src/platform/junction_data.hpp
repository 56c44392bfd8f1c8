#pragma once

// The bytes of a Windows junction, kept apart from the Win32 calls that set them so that they
// are checked on every platform: Wine cannot make junctions.

#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace velmora::platform {

// The NT name a junction stores for an absolute Win32 path: C:\x becomes \??\C:\x and
// \\server\share\x becomes \??\UNC\server\share\x.
std::u16string junctionTargetName(std::u16string_view absolutePath);

// REPARSE_DATA_BUFFER with tag IO_REPARSE_TAG_MOUNT_POINT: the substitute name (the NT name)
// and the print name (the path as the user wrote it), each stored with a terminator, in
// little-endian order. Fails when the names do not fit the 16 KiB a reparse point may hold.
Result<std::vector<unsigned char>> mountPointReparseData(std::u16string_view substituteName,
                                                         std::u16string_view printName);

}  // namespace velmora::platform
