#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fake_steam_script.hpp"

namespace velmora::fake_steam_client {

// Builds of the fake that differ in what they export.
enum class Variant {
    full,
    withoutInit,          // no SteamAPI_Init
    legacy,               // only SteamAPI_SteamUGC_v014; no SteamAPI_Shutdown, no RunCallbacks
    withoutDownloadItem,  // no SteamAPI_ISteamUGC_DownloadItem
};

// Copies that build into `folder` under the name the launcher loads on this system and returns
// its path.
std::filesystem::path install(Variant variant, const std::filesystem::path& folder);

// Writes the script beside the library and starts an empty journal.
void writeScript(const std::filesystem::path& folder, const Script& script);

// Keeps the items at phase `last` at most from the next SteamAPI_RunCallbacks on, or lets them
// move on again (nothing). Takes effect while the library is loaded.
void holdPhases(const std::filesystem::path& folder, std::optional<std::size_t> last);

// Every call the library saw since the script was written, one line each: "SteamAPI_Init
// SteamAppId=… SteamGameId=…", the accessor names, "GetItemState ID -> STATE",
// "SubscribeItem ID", "SteamAPI_SteamApps_v008", "BIsDlcInstalled APP -> 0|1",
// "DownloadItem ID high" (followed by " refused" when the script refuses
// it), "GetItemDownloadInfo ID", "SteamAPI_RunCallbacks", "SteamAPI_Shutdown", "unload" when
// the library was unloaded, and "NAME ACTION" just before the script's fault strikes. An item
// call with another interface than the one handed out ends in " wrong-interface".
std::vector<std::string> readJournal(const std::filesystem::path& folder);

}  // namespace velmora::fake_steam_client
