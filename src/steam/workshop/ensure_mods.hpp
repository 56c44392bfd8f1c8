#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/records.hpp"
#include "core/result.hpp"

namespace velmora {

inline constexpr std::chrono::milliseconds modPollPause{600};
inline constexpr std::chrono::minutes modDownloadDeadline{30};

// What provisioning needs from around it. The launcher passes the real ones; tests pass a
// game of their own, a fake library and a clock that only moves when the loop pauses.
struct ProvisioningHooks {
    // The full path of the game executable (the launcher: findDayZExe).
    std::function<Result<std::string>()> findGame;
    // The Steam client library to load for that game (the launcher: steamClientLibrary).
    std::function<Result<std::filesystem::path>(const std::filesystem::path& gameExecutable)>
        findLibrary;
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(std::chrono::milliseconds)> pause;
    // Told every value the progress record takes, right after it took it; may be empty.
    std::function<void(const ModProgress&)> published;
};

// Has Steam subscribe to and download every mod of `mods` that is not installed and up to
// date, and waits until all are, publishing the progress on the way; fails after 30 minutes.
// Mods whose id is not a Workshop number are left to the launch. The Steam client library is
// loaded for this call only: it is shut down and unloaded again on every way out, so Steam
// never counts the game as running before the game is started.
Status ensureMods(const std::vector<ModInfo>& mods, const ProvisioningHooks& hooks);

// The launcher's own hooks: findDayZExe, steamClientLibrary with the launcher's folder and the
// kind of Steam installed, the steady clock and a real pause.
ProvisioningHooks launcherProvisioningHooks();

// ensureMods as the launcher runs it.
Status ensureMods(const std::vector<ModInfo>& mods);

}  // namespace velmora
