#pragma once

#include <span>

#include "app/app.hpp"
#include "shell/shell.hpp"

namespace velmora {

// The launcher's window: its size, colour and page, with App's hooks and App bound to the
// bridge.
shell::WindowSettings launcherWindowSettings(App& app, std::span<const shell::PageFile> page);

}  // namespace velmora
