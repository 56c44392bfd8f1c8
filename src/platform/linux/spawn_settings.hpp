#pragma once

#include <spawn.h>

namespace velmora::platform {

// What posix_spawn is told about a program it starts, freed with the object: file actions that
// the caller adds, and attributes that give the program the default signal state whatever this
// process blocks or ignores, with `flags` (POSIX_SPAWN_SETSID, ...) besides.
class SpawnSettings {
  public:
    explicit SpawnSettings(short flags = 0);
    ~SpawnSettings();
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    posix_spawn_file_actions_t* actions() { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

  private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

}  // namespace velmora::platform
