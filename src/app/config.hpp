#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "core/records.hpp"
#include "core/result.hpp"

namespace velmora {

// The user's settings file, `config.json` in the folder `VelmoraLauncher` of the settings
// folder: the settings (Config), the server marks (ServerMarks), and whatever keys a newer
// launcher added, which every save keeps as they were. It is never cached: every use reads it
// anew and every save rewrites it whole. Only a failed save is reported, so the page never
// shows as saved what was not.

// The file's path; creates its folder as a side effect and ignores a failure to do so.
std::filesystem::path configPath();

// The settings from the file, or the defaults for whatever cannot be read; never an empty nick.
// Only a regular file of at most `configSizeLimit` bytes is read.
Config loadConfig();

inline constexpr std::size_t configSizeLimit = 1 << 20;

// Writes the settings, or fails with a Russian text and the system's reason, leaving the
// previous file whole. A read-only settings file is left as it is.
Status saveConfig(const Config& settings);

// The server marks the file holds; never an absent favourites list.
ServerMarks loadServerMarks();

// Records the server of a successful launch, by the page's server key.
Status saveLastServer(const std::string& key);

// Adds a server key to the favourites (at the end, once) or removes it.
Status markFavourite(const std::string& key, bool favourite);

}  // namespace velmora
