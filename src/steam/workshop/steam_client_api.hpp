#pragma once

// The functions of the Steam client library's flat C interface that Workshop provisioning
// calls, typed exactly as the library exports them: a call through any other type would pass
// its arguments where the library does not look for them.

#include <array>
#include <cstdint>
#include <string_view>

namespace velmora::steam_client {

// The Workshop and the Apps interfaces; only ever handed back to the library.
struct ISteamUGC;
struct ISteamApps;

using PublishedFileId = std::uint64_t;
using AppId = std::uint32_t;
using SteamAPICall = std::uint64_t;

using InitFunction = bool();
using ShutdownFunction = void();
using RunCallbacksFunction = void();
using AccessorFunction = ISteamUGC*();
using GetItemStateFunction = std::uint32_t(ISteamUGC*, PublishedFileId);
using SubscribeItemFunction = SteamAPICall(ISteamUGC*, PublishedFileId);
using UnsubscribeItemFunction = SteamAPICall(ISteamUGC*, PublishedFileId);
using DownloadItemFunction = bool(ISteamUGC*, PublishedFileId, bool highPriority);
using GetItemDownloadInfoFunction = bool(ISteamUGC*, PublishedFileId, std::uint64_t* downloaded,
                                         std::uint64_t* total);
using AppsAccessorFunction = ISteamApps*();
using IsDlcInstalledFunction = bool(ISteamApps*, AppId);

inline constexpr std::string_view initName = "SteamAPI_Init";
inline constexpr std::string_view shutdownName = "SteamAPI_Shutdown";
inline constexpr std::string_view runCallbacksName = "SteamAPI_RunCallbacks";
inline constexpr std::string_view getItemStateName = "SteamAPI_ISteamUGC_GetItemState";
inline constexpr std::string_view subscribeItemName = "SteamAPI_ISteamUGC_SubscribeItem";
inline constexpr std::string_view unsubscribeItemName = "SteamAPI_ISteamUGC_UnsubscribeItem";
inline constexpr std::string_view downloadItemName = "SteamAPI_ISteamUGC_DownloadItem";
inline constexpr std::string_view getItemDownloadInfoName =
    "SteamAPI_ISteamUGC_GetItemDownloadInfo";
// Whether a DLC is installed is asked only when a launch requires one; a library without these
// cannot tell, and the launch goes on.
inline constexpr std::string_view appsAccessorName = "SteamAPI_SteamApps_v008";
inline constexpr std::string_view isDlcInstalledName = "SteamAPI_ISteamApps_BIsDlcInstalled";

// Newest first: the first one the library exports and that yields an interface is used.
inline constexpr std::array<std::string_view, 8> accessorNames = {
    "SteamAPI_SteamUGC_v021", "SteamAPI_SteamUGC_v020", "SteamAPI_SteamUGC_v019",
    "SteamAPI_SteamUGC_v018", "SteamAPI_SteamUGC_v017", "SteamAPI_SteamUGC_v016",
    "SteamAPI_SteamUGC_v015", "SteamAPI_SteamUGC_v014",
};

// Item state bits; no others are looked at.
inline constexpr std::uint32_t itemSubscribed = 1;
inline constexpr std::uint32_t itemInstalled = 4;
inline constexpr std::uint32_t itemNeedsUpdate = 8;
inline constexpr std::uint32_t itemDownloading = 16;
inline constexpr std::uint32_t itemDownloadPending = 32;

}  // namespace velmora::steam_client
