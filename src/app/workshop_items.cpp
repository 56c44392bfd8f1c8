/*
 * Compares the launcher's record of Workshop items with the mods that servers need today, to list
 * the items or to remove those that no server needs. Both operations fetch the server list through
 * the hooks first and fail without it, since an absent list would make every item look unused.
 * Items and servers are matched by parsed Workshop number, not by text. The removal unsubscribes,
 * then unlinks, then forgets, so an item stays in the record until its links are gone.
 */
#include "app/workshop_items.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>

#include "app/workshop_record.hpp"
#include "core/mod.hpp"
#include "core/utf8.hpp"
#include "platform/directory_link.hpp"
#include "steam/game_install.hpp"

namespace velmora {
namespace {

// Enough for any mod; a folder with more entries is counted no further.
constexpr std::size_t folderSizeEntryLimit = 1'000'000;

// Goes through toMod, the same parser usersOf applies to the servers' mods, so both sides of the
// comparison follow one rule; an ID it refuses gives no number.
std::optional<std::uint64_t> workshopNumber(const std::string& id) {
    std::optional<mod> item = toMod(ModInfo{id, ""});
    return item ? std::optional(item->id) : std::nullopt;
}

// The labels of the servers that need the item `id`.
std::vector<std::string> usersOf(std::uint64_t id, const std::vector<ServerStatus>& servers) {
    std::vector<std::string> labels;
    for (const ServerStatus& server : servers) {
        // A server without a mod list counts as needing none. The conditional yields a temporary
        // vector, which the const reference keeps alive until the end of the loop body.
        const std::vector<ModInfo>& mods = server.Mods ? *server.Mods : std::vector<ModInfo>{};
        if (std::any_of(mods.begin(), mods.end(), [&](const ModInfo& info) {
                std::optional<mod> needed = toMod(info);
                return needed && needed->id == id;
            })) {
            labels.push_back(server.Label);
        }
    }
    return labels;
}

Failure noServerList(const Failure& why) {
    // Keeps the kind of the original failure, so a caller that looks at it sees the same kind as
    // from the hook itself.
    return Failure{"Список серверов сообщества не получен (" + why.message +
                       "), поэтому не понять, какие моды больше не нужны. Попробуйте позже",
                   why.kind};
}

}  // namespace

std::int64_t folderSize(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::recursive_directory_iterator entries(
        folder, std::filesystem::directory_options::skip_permission_denied, error);
    std::int64_t total = 0;
    std::size_t seen = 0;
    // An error ends the walk and the sum so far is returned; a folder that cannot be opened
    // therefore gives 0. Directories and links count towards the entry limit too, though they add
    // no bytes.
    for (; !error && entries != std::filesystem::recursive_directory_iterator() &&
           seen < folderSizeEntryLimit;
         entries.increment(error), ++seen) {
        std::error_code ignored;
        // symlink_status looks at the entry itself, so a link to a file is not taken for a regular
        // file and its target is not counted.
        if (entries->symlink_status(ignored).type() == std::filesystem::file_type::regular) {
            const std::uintmax_t size = entries->file_size(ignored);
            // A file that vanishes or cannot be measured is left out, and the walk goes on.
            if (!ignored) {
                total += static_cast<std::int64_t>(size);
            }
        }
    }
    return total;
}

Result<std::vector<WorkshopItem>> listWorkshopItems(const WorkshopCleanupHooks& hooks) {
    Result<std::vector<ServerStatus>> servers = hooks.servers();
    if (!servers) {
        return noServerList(servers.failure());
    }
    // Without the game no folder is known, and the sizes stay 0.
    Result<std::filesystem::path> game = hooks.game();
    std::vector<WorkshopItem> items;
    for (const KeptWorkshopItem& kept : loadWorkshopRecord()) {
        WorkshopItem item{kept.ID, kept.Name, kept.LastLaunched, 0, std::vector<std::string>{}};
        if (std::optional<std::uint64_t> id = workshopNumber(kept.ID)) {
            item.UsedBy = usersOf(*id, *servers);
            if (game) {
                item.SizeBytes = folderSize(workshopDir(*game) / kept.ID);
            }
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Items count as removed once no link to them is left behind, including those that had no link at
// all. With three unused items, one of them marked as subscribed by the launcher, one number is
// unsubscribed, the links of all three are removed and the answer is 3.
Result<std::int64_t> removeUnusedMods(const WorkshopCleanupHooks& hooks) {
    Result<std::vector<ServerStatus>> servers = hooks.servers();
    if (!servers) {
        return noServerList(servers.failure());
    }
    std::vector<KeptWorkshopItem> unused;
    std::vector<std::uint64_t> unsubscribe;
    for (const KeptWorkshopItem& kept : loadWorkshopRecord()) {
        std::optional<std::uint64_t> id = workshopNumber(kept.ID);
        if (id && usersOf(*id, *servers).empty()) {
            unused.push_back(kept);
            if (kept.SubscribedByLauncher) {
                unsubscribe.push_back(*id);
            }
        }
    }
    // Returns before asking for the game, so having nothing to remove succeeds even where no game
    // is found.
    if (unused.empty()) {
        return std::int64_t{0};
    }
    Result<std::filesystem::path> game = hooks.game();
    if (!game) {
        return game.failure();
    }
    // Comes before any change on disk: on failure the links and the record are still as they were,
    // and the whole removal can be repeated.
    if (Status unsubscribed = hooks.unsubscribe(unsubscribe); !unsubscribed) {
        return unsubscribed.failure();
    }

    const std::filesystem::path gameFolder = game->parent_path();
    const std::filesystem::path workshop = workshopDir(*game);
    std::vector<std::string> removed;
    std::optional<Failure> firstFailure;
    std::vector<std::filesystem::path> links;
    std::error_code error;
    // The links are gathered before any is removed, so the folder is not changed while it is being
    // iterated.
    for (std::filesystem::directory_iterator entries(gameFolder, error);
         !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (pathToUtf8(entries->path().filename()).starts_with("@")) {
            links.push_back(entries->path());
        }
    }
    for (const KeptWorkshopItem& item : unused) {
        bool unlinked = true;
        for (const std::filesystem::path& link : links) {
            // The name alone decides nothing: a link is removed when it leads to this very item's
            // folder.
            if (platform::inspectLinkSlot(link, workshop / item.ID) !=
                platform::LinkSlot::linkToTarget) {
                continue;
            }
            if (Status gone = platform::removeDirectoryLink(link); !gone) {
                unlinked = false;
                // The first failure is kept for the answer, while the remaining links and items
                // are still processed.
                if (!firstFailure) {
                    firstFailure = Failure{"Не удалось убрать ссылку на мод «" + pathToUtf8(link) +
                                               "»: " + gone.error(),
                                           gone.failure().kind};
                }
            }
        }
        // An item whose link stays is kept in the record, so that a later removal finds it.
        if (unlinked) {
            removed.push_back(item.ID);
        }
    }
    if (Status forgotten = forgetWorkshopItems(removed); !forgotten && !firstFailure) {
        firstFailure = forgotten.failure();
    }
    // A failure here does not mean that nothing happened: items unlinked without trouble may
    // already have been forgotten.
    if (firstFailure) {
        return *firstFailure;
    }
    return static_cast<std::int64_t>(removed.size());
}

void addWorkshopServices(AppServices& services, WorkshopCleanupHooks hooks) {
    services.getWorkshopItems = [hooks] { return listWorkshopItems(hooks); };
    services.removeUnusedMods = [hooks] { return removeUnusedMods(hooks); };
}

}  // namespace velmora
