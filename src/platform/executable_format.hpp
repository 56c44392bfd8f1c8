#pragma once

#include <cstddef>
#include <string_view>

namespace velmora::platform {

// How much of a file's start `isProgramForThisSystem` looks at.
inline constexpr std::size_t programHeadSize = 4096;

// Whether a file that starts with `head` is a program this system can start, of the same kind
// as the running launcher: on Linux an ELF executable of the same class, byte order and
// machine; on Windows a PE image of the same machine and optional-header kind, not a library.
// An empty file, a web page or a program for another machine is not.
bool isProgramForThisSystem(std::string_view head);

}  // namespace velmora::platform
