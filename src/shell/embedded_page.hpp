#pragma once

#include <span>

#include "shell/shell.hpp"

namespace velmora::shell {

// The page's files compiled into this executable (see cmake/Embed.cmake); `index.html` is the
// start page.
std::span<const PageFile> embeddedPageFiles();

}  // namespace velmora::shell
