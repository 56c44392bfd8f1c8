#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/records.hpp"
#include "core/result.hpp"

namespace velmora {

// How long one call into the Steam client library may take before the helper that made it is
// ended; the helper itself gets as long to start and to end once it has reported its outcome.
inline constexpr std::chrono::seconds libraryCallLimit{60};

// What provisioning needs from around it. The launcher passes the real ones; tests pass a game
// of their own, a fake library and a shorter call limit.
struct ProvisioningHooks {
    // The full path of the game executable (the launcher: findDayZExe).
    std::function<Result<std::string>()> findGame;
    // The Steam client library to load for that game (the launcher: steamClientLibrary).
    std::function<Result<std::filesystem::path>(const std::filesystem::path& gameExecutable)>
        findLibrary;
    // The helper program that loads the library (the launcher: workshopHelperBeside).
    std::filesystem::path helper;
    std::chrono::milliseconds callLimit = libraryCallLimit;
    // Told every value the progress record takes, right after it took it; may be empty.
    std::function<void(const ModProgress&)> published;
    // Told each item the run subscribed the account to that it was not subscribed to before;
    // may be empty.
    std::function<void(std::uint64_t id)> subscribed;
};

// Has Steam subscribe to and download every mod of `mods` that is not installed and up to
// date, and waits until all are, publishing the progress on the way; fails after 30 minutes,
// or early when Steam refuses a mod. Mods whose id is not a Workshop number are left to the
// launch.
//
// The Steam client library is a closed program that may crash, end the process or never
// return: it is loaded by the helper program in a process of its own, which reports on a pipe
// (helper_records.hpp), and whose death, hang or cancellation fails this call with a message
// instead of taking the launcher down or holding it for ever. The helper is gone before this
// returns, so Steam never counts the game as running before the game is started.
Status ensureMods(const std::vector<ModInfo>& mods, const ProvisioningHooks& hooks);

// Unsubscribes the account from the Workshop items `ids` through the same helper, so that
// Steam removes them from the disk; fails as ensureMods does when the helper or the library
// cannot. Nothing is done for an empty list.
Status unsubscribeItems(const std::vector<std::uint64_t>& ids, const ProvisioningHooks& hooks);
// The same for a server that also requires the DLC `dlc` (by the names GetServerRules gives):
// before anything is downloaded, the library is asked whether the account has Livonia and
// Frostline when they are among them, and a missing one fails the call with a message that
// names it and where to buy it. Other DLC are not asked about. Also stops, before the downloads
// fill the disk, when the sizes Steam reports no longer fit on the Workshop folder's volume.
Status ensureMods(const std::vector<ModInfo>& mods, const std::vector<std::string>& dlc,
                  const ProvisioningHooks& hooks);

// Ends every provisioning run of this process at once: each fails with "Загрузка модов
// отменена", leaves the progress record inactive and starts no game. Returns once they have
// ended (or after a few seconds at most); does nothing when none runs.
void cancelProvisioning();

// The helper program as it ships: beside `program`, with the same extension.
std::filesystem::path workshopHelperBeside(const std::filesystem::path& program);

// The launcher's own hooks: findDayZExe, steamClientLibrary with the launcher's folder and the
// kind of Steam installed, and the helper beside the running program.
ProvisioningHooks launcherProvisioningHooks();

// ensureMods as the launcher runs it.
Status ensureMods(const std::vector<ModInfo>& mods, const std::vector<std::string>& dlc = {});

}  // namespace velmora
