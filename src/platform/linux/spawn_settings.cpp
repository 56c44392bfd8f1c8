/*
 * Prepares the posix_spawn structures so that a started program has no signal blocked and none
 * ignored; both states would otherwise pass through exec.
 */
#include "platform/linux/spawn_settings.hpp"

#include <csignal>

namespace velmora::platform {

SpawnSettings::SpawnSettings(short flags) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &all);
    // The mask and the default set take effect only with their flags, which are therefore added to
    // the caller's.
    posix_spawnattr_setflags(
        &attributes_, static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
}

SpawnSettings::~SpawnSettings() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
}

}  // namespace velmora::platform
