#pragma once

#include <span>
#include <string_view>

#include "shell/shell.hpp"

namespace velmora::shell {

// Served with every page file by both shells. Scripts and styles come only from the page's own
// files (no inline script, so an injected text cannot run), pictures from the page or as data
// addresses (the Steam avatar), and no plug-in content or base address from anywhere.
inline constexpr std::string_view contentSecurityPolicy =
    "script-src 'self'; style-src 'self'; img-src 'self' data:; object-src 'none'; "
    "base-uri 'none'; form-action 'none'";

// The embedded file a request path names ("/" and "" are the start page); null when there is
// none. The path is compared as it stands: nothing is decoded and no ".." is resolved.
const PageFile* findPageFile(std::span<const PageFile> files, std::string_view path);

}  // namespace velmora::shell
