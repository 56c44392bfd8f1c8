#pragma once

#include <span>
#include <string_view>

#include <webkit2/webkit2.h>

#include "shell/shell.hpp"

namespace velmora::shell::gtk {

// The page is served from its own scheme, so its origin belongs to no web site; only this
// origin may call the bridge.
inline constexpr const char* pageScheme = "velmora";
inline constexpr std::string_view pageOrigin = "velmora://app";

// Serves `files` under the page scheme in `context`. The files must outlive the context.
void registerPageScheme(WebKitWebContext* context, std::span<const PageFile> files);

}  // namespace velmora::shell::gtk
