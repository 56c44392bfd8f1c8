#pragma once

// The records that cross between the back end and the page, and that describe the community
// manifest and the user's settings file. Field order is the order of keys in written JSON.

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json_fields.hpp"

namespace velmora {

// One Workshop mod that a server needs.
struct ModInfo {
    std::string ID;
    std::string Name;
};

template <>
struct JsonFields<ModInfo> {
    static constexpr std::string_view name = "ModInfo";
    static constexpr std::tuple fields{field("id", &ModInfo::ID), field("name", &ModInfo::Name)};
};

// One community game server: nine fields from the manifest, then seven that each status query
// fills, then five more that the query takes from the later fields of the server's reply. Those
// five are always written; a server that did not answer has them empty. Last, whether the query of
// the running refresh is still to tell them.
struct ServerStatus {
    std::string Label;
    std::string Category;
    std::string Host;
    std::int64_t Port = 0;
    std::int64_t Query = 0;
    std::string Badge;
    std::string BadgeColor;
    std::string Collection;
    List<ModInfo> Mods;
    bool Online = false;
    std::string Name;
    std::string Map;
    std::int64_t Players = 0;
    std::int64_t Max = 0;
    std::int64_t PingMs = 0;
    std::string Error;
    std::int64_t Queue = 0;  // players waiting to log in
    std::string TimeOfDay;   // the time on the server, "HH:MM"; empty when it did not say
    bool FirstPersonOnly = false;
    bool BattlEye = false;
    bool Passworded = false;
    // The server's query of the running refresh has not ended yet, so its live fields say
    // nothing. Only ever true in what GetListProgress answers during a refresh.
    bool Pending = false;
};

template <>
struct JsonFields<ServerStatus> {
    static constexpr std::string_view name = "ServerStatus";
    static constexpr std::tuple fields{
        field("label", &ServerStatus::Label),
        field("category", &ServerStatus::Category),
        field("host", &ServerStatus::Host),
        field("port", &ServerStatus::Port),
        field("query", &ServerStatus::Query),
        omittedWhenEmpty("badge", &ServerStatus::Badge),
        omittedWhenEmpty("badgeColor", &ServerStatus::BadgeColor),
        omittedWhenEmpty("collection", &ServerStatus::Collection),
        omittedWhenEmpty("mods", &ServerStatus::Mods),
        field("online", &ServerStatus::Online),
        field("name", &ServerStatus::Name),
        field("map", &ServerStatus::Map),
        field("players", &ServerStatus::Players),
        field("max", &ServerStatus::Max),
        field("pingMs", &ServerStatus::PingMs),
        omittedWhenEmpty("error", &ServerStatus::Error),
        field("queue", &ServerStatus::Queue),
        field("timeOfDay", &ServerStatus::TimeOfDay),
        field("firstPersonOnly", &ServerStatus::FirstPersonOnly),
        field("battlEye", &ServerStatus::BattlEye),
        field("passworded", &ServerStatus::Passworded),
        omittedWhenEmpty("pending", &ServerStatus::Pending),
    };
};

// What one server says it requires, the result of GetServerRules: its Workshop mods in its own
// order (a mod that is not on the Workshop has an empty id), the DLC by name, and the text it
// describes itself with. The page hands it back to a launch that joins that server.
struct ServerRules {
    std::vector<ModInfo> Mods;
    std::vector<std::string> DLC;
    std::string Description;
};

template <>
struct JsonFields<ServerRules> {
    static constexpr std::string_view name = "ServerRules";
    static constexpr std::tuple fields{
        field("mods", &ServerRules::Mods),
        field("dlc", &ServerRules::DLC),
        field("description", &ServerRules::Description),
    };
};

struct NewsItem {
    std::string Date;
    std::string Title;
    std::string Body;
};

template <>
struct JsonFields<NewsItem> {
    static constexpr std::string_view name = "NewsItem";
    static constexpr std::tuple fields{field("date", &NewsItem::Date),
                                       field("title", &NewsItem::Title),
                                       field("body", &NewsItem::Body)};
};

// The community manifest; only ever read from JSON.
struct Manifest {
    std::string Version;
    std::string DownloadURL;
    List<ServerStatus> Servers;
    List<NewsItem> News;
};

template <>
struct JsonFields<Manifest> {
    static constexpr std::string_view name = "Manifest";
    static constexpr std::tuple fields{
        field("version", &Manifest::Version),
        field("download_url", &Manifest::DownloadURL),
        field("servers", &Manifest::Servers),
        field("news", &Manifest::News),
    };
};

// Version and news for the page. The download address is `downloadUrl` here but
// `download_url` in the manifest. EarlierVisitAt is 0 unless the community's site could not be
// had and the manifest is the copy kept from an earlier visit: then it is when that copy was
// fetched, in seconds since the Unix epoch.
struct LauncherInfo {
    std::string CurrentVersion;
    std::string LatestVersion;
    bool UpdateAvailable = false;
    std::string DownloadURL;
    List<NewsItem> News;
    std::int64_t EarlierVisitAt = 0;
};

template <>
struct JsonFields<LauncherInfo> {
    static constexpr std::string_view name = "LauncherInfo";
    static constexpr std::tuple fields{
        field("currentVersion", &LauncherInfo::CurrentVersion),
        field("latestVersion", &LauncherInfo::LatestVersion),
        field("updateAvailable", &LauncherInfo::UpdateAvailable),
        field("downloadUrl", &LauncherInfo::DownloadURL),
        field("news", &LauncherInfo::News),
        field("earlierVisitAt", &LauncherInfo::EarlierVisitAt),
    };
};

// The server list as far as it is known, which the page polls while a refresh runs: Active
// while one runs; the servers of the newest manifest known, in its order, each with its state
// once its query has ended and Pending until then; and the manifest's EarlierVisitAt (see
// LauncherInfo).
struct ListProgress {
    bool Active = false;
    std::vector<ServerStatus> Servers;
    std::int64_t EarlierVisitAt = 0;
};

template <>
struct JsonFields<ListProgress> {
    static constexpr std::string_view name = "ListProgress";
    static constexpr std::tuple fields{
        field("active", &ListProgress::Active),
        field("servers", &ListProgress::Servers),
        field("earlierVisitAt", &ListProgress::EarlierVisitAt),
    };
};

// State of the Workshop download that precedes a launch with mods.
struct ModProgress {
    bool Active = false;
    std::int64_t Done = 0;
    std::int64_t Total = 0;
    std::string Current;
    std::int64_t Pct = 0;
};

template <>
struct JsonFields<ModProgress> {
    static constexpr std::string_view name = "ModProgress";
    static constexpr std::tuple fields{
        field("active", &ModProgress::Active), field("done", &ModProgress::Done),
        field("total", &ModProgress::Total),   field("current", &ModProgress::Current),
        field("pct", &ModProgress::Pct),
    };
};

// State of the self-update's download: the bytes received so far and the size the reply
// announced, 0 when it announced none.
struct UpdateProgress {
    bool Active = false;
    std::int64_t Received = 0;
    std::int64_t Total = 0;
};

template <>
struct JsonFields<UpdateProgress> {
    static constexpr std::string_view name = "UpdateProgress";
    static constexpr std::tuple fields{
        field("active", &UpdateProgress::Active),
        field("received", &UpdateProgress::Received),
        field("total", &UpdateProgress::Total),
    };
};

// The Discord activity the page asks for. StartTs of 0 or less means no start time.
struct DiscordPresence {
    std::string Details;
    std::string State;
    std::string LargeImage;
    std::string LargeText;
    std::string SmallImage;
    std::string SmallText;
    std::int64_t StartTs = 0;
};

template <>
struct JsonFields<DiscordPresence> {
    static constexpr std::string_view name = "DiscordPresence";
    static constexpr std::tuple fields{
        field("details", &DiscordPresence::Details),
        field("state", &DiscordPresence::State),
        field("largeImage", &DiscordPresence::LargeImage),
        field("largeText", &DiscordPresence::LargeText),
        field("smallImage", &DiscordPresence::SmallImage),
        field("smallText", &DiscordPresence::SmallText),
        field("startTs", &DiscordPresence::StartTs),
    };
};

struct SteamUser {
    std::string SteamID;
    std::string Nick;
    std::string Avatar;
};

template <>
struct JsonFields<SteamUser> {
    static constexpr std::string_view name = "SteamUser";
    static constexpr std::tuple fields{field("steamId", &SteamUser::SteamID),
                                       field("nick", &SteamUser::Nick),
                                       field("avatar", &SteamUser::Avatar)};
};

// The user's settings: the settings file, GetConfig's result and SaveConfig's argument.
struct Config {
    std::string Nick;
    std::string GamePath;
    std::string Params;
};

template <>
struct JsonFields<Config> {
    static constexpr std::string_view name = "Config";
    static constexpr std::tuple fields{field("nick", &Config::Nick),
                                       field("gamePath", &Config::GamePath),
                                       field("params", &Config::Params)};
};

// The player's marks on servers, kept in the settings file beside Config: the server of the
// last successful launch and the favourites, each by the page's server key ("host:port").
struct ServerMarks {
    std::string LastServer;
    List<std::string> Favourites;
};

template <>
struct JsonFields<ServerMarks> {
    static constexpr std::string_view name = "ServerMarks";
    static constexpr std::tuple fields{field("lastServer", &ServerMarks::LastServer),
                                       field("favourites", &ServerMarks::Favourites)};
};

// A Workshop item this launcher downloaded or linked, as the settings view lists it: how much
// of the disk it takes and which of the community's servers need it today.
struct WorkshopItem {
    std::string ID;
    std::string Name;
    std::int64_t LastLaunched = 0;  // Unix seconds of the last launch with it; 0 for none
    std::int64_t SizeBytes = 0;     // its Workshop folder on disk; 0 when there is none
    List<std::string> UsedBy;       // labels of the servers that need it
};

template <>
struct JsonFields<WorkshopItem> {
    static constexpr std::string_view name = "WorkshopItem";
    static constexpr std::tuple fields{
        field("id", &WorkshopItem::ID),
        field("name", &WorkshopItem::Name),
        field("lastLaunched", &WorkshopItem::LastLaunched),
        field("sizeBytes", &WorkshopItem::SizeBytes),
        field("usedBy", &WorkshopItem::UsedBy),
    };
};

}  // namespace velmora
