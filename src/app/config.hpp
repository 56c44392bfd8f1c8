#pragma once

#include <filesystem>

#include "core/records.hpp"

namespace velmora {

// The user's settings file, `config.json` in the folder `VelmoraLauncher` of the settings
// folder. It is never cached: every use reads it anew and every save rewrites it whole, and
// nothing about it is ever reported to the page.

// The file's path; creates its folder as a side effect and ignores a failure to do so.
std::filesystem::path configPath();

// The settings from the file, or the defaults for whatever cannot be read; never an empty nick.
Config loadConfig();

// Writes the settings; a failure is dropped and leaves the previous file whole.
void saveConfig(const Config& settings);

}  // namespace velmora
