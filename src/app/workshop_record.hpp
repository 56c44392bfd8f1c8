#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/json_fields.hpp"
#include "core/records.hpp"
#include "core/result.hpp"

namespace velmora {

// The Workshop items this launcher downloaded or linked, kept in `workshop-items.json` beside
// the settings file: the only items it may ever unsubscribe from or unlink. The file is a JSON
// array of these records, rewritten whole and atomically; a file that cannot be read counts as
// empty, and keys a newer launcher adds to a record are ignored.
struct KeptWorkshopItem {
    std::string ID;  // the Workshop number, decimal
    std::string Name;
    std::int64_t LastLaunched = 0;
    // The launcher subscribed the account to it (the account was not subscribed before). Only
    // such an item is unsubscribed from; one the player had already is only unlinked.
    bool SubscribedByLauncher = false;
};

template <>
struct JsonFields<KeptWorkshopItem> {
    static constexpr std::string_view name = "KeptWorkshopItem";
    static constexpr std::tuple fields{
        field("id", &KeptWorkshopItem::ID),
        field("name", &KeptWorkshopItem::Name),
        field("lastLaunched", &KeptWorkshopItem::LastLaunched),
        field("subscribedByLauncher", &KeptWorkshopItem::SubscribedByLauncher),
    };
};

inline constexpr std::size_t workshopRecordSizeLimit = 1 << 20;

std::filesystem::path workshopRecordPath();

// The items in the file, each once, those without a Workshop number left out.
std::vector<KeptWorkshopItem> loadWorkshopRecord();

// Adds the mods with a Workshop number, or brings their names up to date. `launchedAt` sets
// their last launch; `subscribedByLauncher` marks them as subscribed by the launcher (a mark
// that stays until the item is forgotten).
Status noteWorkshopItems(const std::vector<ModInfo>& mods, std::optional<std::int64_t> launchedAt,
                         bool subscribedByLauncher);

// Drops the items `ids` from the file.
Status forgetWorkshopItems(const std::vector<std::string>& ids);

}  // namespace velmora
