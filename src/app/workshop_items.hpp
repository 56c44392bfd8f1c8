#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/app_services.hpp"
#include "core/records.hpp"
#include "core/result.hpp"

namespace velmora {

// What the list of the launcher's Workshop items and their removal need from around them. The
// launcher passes the real ones; tests pass a list, a game and a fake library of their own.
struct WorkshopCleanupHooks {
    // The community's servers today; fails when only the built-in list could be had, from which
    // no mod can be called unused.
    std::function<Result<std::vector<ServerStatus>>()> servers;
    // The game executable whose folder holds the mods' links (the launcher: linkedGame).
    std::function<Result<std::filesystem::path>()> game;
    // Unsubscribes the account from the items (the launcher: through the Workshop helper).
    std::function<Status(const std::vector<std::uint64_t>& ids)> unsubscribe;
};

// The items of the launcher's record (workshop_record.hpp), each with its size on disk and the
// labels of the servers that need it, in the record's order.
Result<std::vector<WorkshopItem>> listWorkshopItems(const WorkshopCleanupHooks& hooks);

// Removes the items of the launcher's record that no server of today needs: unsubscribes the
// account from those the launcher subscribed it to, removes each "@" link in the game folder
// that leads to one of their Workshop folders, and forgets them. Nothing else is touched: not
// an item the record does not hold, not a link that leads anywhere else, not a real folder.
// Answers how many items were removed; when the unsubscription fails nothing is removed.
Result<std::int64_t> removeUnusedMods(const WorkshopCleanupHooks& hooks);

// The bytes of the regular files below `folder`, links not followed; 0 when there is none.
std::int64_t folderSize(const std::filesystem::path& folder);

// Fills GetWorkshopItems and RemoveUnusedMods.
void addWorkshopServices(AppServices& services, WorkshopCleanupHooks hooks);

}  // namespace velmora
