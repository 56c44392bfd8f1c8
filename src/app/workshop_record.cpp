/*
 * Keeps the record of Workshop items in one JSON file, with no copy in memory between calls.
 * Loading and both kinds of change start from readRecord, and a change ends with writeRecord.
 * These two helpers take no lock, so the public functions hold recordLock around them; the mutex
 * is not recursive, so none of those may call another while holding it.
 */
#include "app/workshop_record.hpp"

#include <algorithm>
#include <mutex>
#include <tuple>

#include "app/config.hpp"
#include "core/json_reader.hpp"
#include "core/json_writer.hpp"
#include "core/mod.hpp"
#include "platform/read_regular_file.hpp"
#include "platform/write_file_atomically.hpp"

namespace velmora {
namespace {

// Each change reads and rewrites the whole file under this, so two launches never lose each
// other's items.
std::mutex recordLock;

std::vector<KeptWorkshopItem> readRecord() {
    List<KeptWorkshopItem> read;
    Result<std::string> text =
        platform::readRegularFile(workshopRecordPath(), workshopRecordSizeLimit);
    if (text) {
        std::ignore = readJson(*text, read);
    }
    std::vector<KeptWorkshopItem> items;
    for (KeptWorkshopItem& item : read.value_or(std::vector<KeptWorkshopItem>{})) {
        const bool known = std::any_of(items.begin(), items.end(),
                                       [&](const auto& other) { return other.ID == item.ID; });
        // Of entries with the same ID text the first wins, and one whose ID toMod refuses is
        // dropped; the next change then writes the file without them.
        if (!known && toMod(ModInfo{item.ID, item.Name})) {
            items.push_back(std::move(item));
        }
    }
    return items;
}

Status writeRecord(const std::vector<KeptWorkshopItem>& items) {
    std::string text = toJson(items);
    // Checked before writing, so a list that is too long leaves the old file in place. The limit
    // is the one readRecord passes, 1 << 20 bytes, which the message shows as 1.
    if (text.size() > workshopRecordSizeLimit) {
        return Failure{"Список модов лаунчера не сохранён: он длиннее " +
                           std::to_string(workshopRecordSizeLimit >> 20) + " МиБ",
                       ErrorKind::invalidInput};
    }
    return platform::writeFileAtomically(workshopRecordPath(), text);
}

}  // namespace

std::filesystem::path workshopRecordPath() {
    return configPath().parent_path() / "workshop-items.json";
}

std::vector<KeptWorkshopItem> loadWorkshopRecord() {
    std::lock_guard lock(recordLock);
    return readRecord();
}

Status noteWorkshopItems(const std::vector<ModInfo>& mods, std::optional<std::int64_t> launchedAt,
                         bool subscribedByLauncher) {
    std::lock_guard lock(recordLock);
    std::vector<KeptWorkshopItem> items = readRecord();
    for (const ModInfo& info : mods) {
        std::optional<mod> workshop = toMod(info);
        if (!workshop) {
            continue;
        }
        // One spelling of each number, whatever leading zeros the server wrote.
        const std::string id = std::to_string(workshop->id);
        auto found = std::find_if(items.begin(), items.end(),
                                  [&](const KeptWorkshopItem& item) { return item.ID == id; });
        if (found == items.end()) {
            // Inserting may reallocate the vector, so the iterator is taken anew from insert.
            found = items.insert(items.end(), KeptWorkshopItem{id, "", 0, false});
        }
        // A mod that comes without a name does not wipe the one already recorded.
        if (!info.Name.empty()) {
            found->Name = info.Name;
        }
        // Without a launch time an existing item keeps its last one, and a new item stays at 0.
        if (launchedAt) {
            found->LastLaunched = *launchedAt;
        }
        found->SubscribedByLauncher = found->SubscribedByLauncher || subscribedByLauncher;
    }
    return writeRecord(items);
}

Status forgetWorkshopItems(const std::vector<std::string>& ids) {
    std::lock_guard lock(recordLock);
    std::vector<KeptWorkshopItem> items = readRecord();
    // IDs are compared as text, so callers pass them as loadWorkshopRecord returned them; those
    // not in the file are ignored.
    std::erase_if(items, [&](const KeptWorkshopItem& item) {
        return std::find(ids.begin(), ids.end(), item.ID) != ids.end();
    });
    return writeRecord(items);
}

}  // namespace velmora
