#include "community/manifest.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "community/http_client.hpp"
#include "community/versions.hpp"
#include "core/json_document.hpp"
#include "core/json_reader.hpp"
#include "core/log.hpp"
#include "core/utf8.hpp"

namespace velmora {
namespace {

// True when something other than white space (Unicode's, not only ASCII's) is left.
bool hasNonSpace(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const CodePoint c = codePointAt(text, at);
        // A length of 0 has to end the loop, as the position would never advance. It counts as
        // something other than white space.
        if (c.length == 0 || !isUnicodeWhiteSpace(c.value)) {
            return true;
        }
        at += c.length;
    }
    return false;
}

// The text of an optional top-level key the records do not hold.
std::optional<std::string> optionalText(const JsonDocument& document, std::string_view key) {
    // A later null takes back an earlier value: "sha256": "ab" followed by "SHA256": null gives
    // none, while followed by 5 it gives an empty text.
    std::optional<std::string> found;
    if (document.node(JsonDocument::root).kind != JsonDocument::Kind::object) {
        return found;
    }
    // Keys match as every manifest key does: apart from case, the last one winning.
    for (std::size_t child = JsonDocument::firstChild(JsonDocument::root);
         child < document.end(JsonDocument::root); child = document.nextSibling(child)) {
        const JsonDocument::Node& node = document.node(child);
        if (!keyMatchesIgnoringCase(node.key, key)) {
            continue;
        }
        if (node.kind == JsonDocument::Kind::null) {
            found.reset();
        } else {
            found = std::string(node.kind == JsonDocument::Kind::string ? node.text : "");
        }
    }
    return found;
}

// The reader's notes pass over the download keys, which are read beside the record.
void noteReading(const JsonDocument& document, const Manifest& decoded, const Status& status,
                 ManifestReading& reading) {
    // Copied here because decodeManifest afterwards moves parts of the record into the merged
    // manifest.
    reading.asRead = decoded;
    reading.downloadSha256 = optionalText(document, manifestSha256Key);
    reading.downloadSignature = optionalText(document, manifestSignatureKey);
    if (!status) {
        reading.refusal = status.failure();
    }
    // Only notes with an empty path are dropped, so the same key inside a nested object is still
    // reported.
    std::erase_if(reading.notes, [](const JsonReadNote& note) {
        return note.kind == JsonReadNote::Kind::unknownKey && note.path.empty() &&
               std::any_of(
                   manifestDownloadKeys.begin(), manifestDownloadKeys.end(),
                   [&](std::string_view key) { return keyMatchesIgnoringCase(note.key, key); });
    });
}

}  // namespace

Manifest fallbackManifest(const CommunitySettings& settings) {
    auto server = [&](std::string label, std::int64_t port, std::int64_t query) {
        ServerStatus row;
        row.Label = std::move(label);
        row.Category = "NoMods";
        row.Host = settings.fallbackServerHost;
        row.Port = port;
        row.Query = query;
        return row;
    };
    Manifest manifest;
    manifest.Version = settings.launcherVersion;
    manifest.Servers = std::vector<ServerStatus>{
        server("Velmora Lite #1", 2302, 27016),
        server("Velmora Lite #2", 2402, 27017),
        server("Velmora Lite #3", 2502, 27018),
    };
    ServerStatus& third = manifest.Servers->back();
    third.Badge = "Требует DLC";
    third.BadgeColor = "#a855f7";
    return manifest;
}

std::optional<std::string> fetchManifestText(const CommunitySettings& settings,
                                             const ManifestLimits& limits) {
    HttpRequest request;
    request.url = settings.siteBaseURL + "/launcher.json";
    request.timeLimit = limits.timeLimit;
    request.caFile = settings.caFile;
    // Any other status is closed unread: an error page has nothing to give, and a slow one
    // would hold the cache lock for the whole time limit.
    Result<TextReply> reply = fetchText(request, limits.bodyLimit, 200);
    // A failed transfer and any other status look the same to the caller: no text.
    if (!reply || reply->status.code != 200) {
        return std::nullopt;
    }
    return std::move(reply->body);
}

ManifestSnapshot fetchManifest(const CommunitySettings& settings, const ManifestLimits& limits) {
    std::optional<std::string> body = fetchManifestText(settings, limits);
    if (!body) {
        return ManifestSnapshot(fallbackManifest(settings));
    }
    return manifestFromText(*body, settings, limits);
}

std::optional<ManifestSnapshot> decodeManifest(std::string_view body,
                                               const CommunitySettings& settings,
                                               const ManifestLimits& limits,
                                               ManifestReading* reading) {
    Result<JsonDocument> document = JsonDocument::parse(body);
    if (!document) {
        if (reading != nullptr) {
            reading->refusal = document.failure();
        }
        return std::nullopt;
    }
    Manifest decoded;
    JsonReadContext context(*document, {.maxListItems = limits.maxListItems},
                            reading != nullptr ? &reading->notes : nullptr);
    // Reading goes on past a value of the wrong type. The status is checked only further down, so
    // the notes and the log line about cut lists are produced even for a document that is then
    // refused.
    readValue(context, JsonDocument::root, decoded);
    if (reading != nullptr) {
        noteReading(*document, decoded, context.status(), *reading);
    }
    if (context.cutLists() > 0) {
        std::string line = "manifest: " + context.firstCut();
        // The first cut list is described and the others are only counted: with 3 cut, the line
        // ends in "2 more lists".
        if (context.cutLists() > 1) {
            line += "; " + std::to_string(context.cutLists() - 1) + " more lists cut the same way";
        }
        logLine(line);
    }
    if (!context.status()) {
        return std::nullopt;
    }
    // Starts from the built-in manifest and replaces a field only when the document has something
    // to put there. An empty server list therefore keeps the built-in servers and leaves
    // communityServers false.
    ManifestSnapshot result(fallbackManifest(settings));
    Manifest& merged = result.manifest;
    if (decoded.Servers && !decoded.Servers->empty()) {
        merged.Servers = std::move(decoded.Servers);
        result.communityServers = true;
    }
    if (hasNonSpace(decoded.Version)) {
        merged.Version = std::move(decoded.Version);
    }
    if (hasNonSpace(decoded.DownloadURL)) {
        merged.DownloadURL = std::move(decoded.DownloadURL);
    }
    // Unlike the fields above, the news is taken as it is, even when the document has none.
    merged.News = std::move(decoded.News);
    result.downloadSha256 = optionalText(*document, manifestSha256Key);
    result.downloadSignature = optionalText(*document, manifestSignatureKey);
    return result;
}

ManifestSnapshot manifestFromText(std::string_view body, const CommunitySettings& settings,
                                  const ManifestLimits& limits, ManifestReading* reading) {
    std::optional<ManifestSnapshot> decoded = decodeManifest(body, settings, limits, reading);
    return decoded ? std::move(*decoded) : ManifestSnapshot(fallbackManifest(settings));
}

// The copy is built from the members, since the parameters have been moved from by then. This
// relies on options_ being declared before copy_.
ManifestCache::ManifestCache(CommunitySettings settings, ManifestCacheOptions options)
    : settings_(std::move(settings)),
      options_(std::move(options)),
      copy_(options_.copyFile, options_.limits.bodyLimit) {}

Manifest ManifestCache::manifest() {
    return snapshot().manifest;
}

ManifestSnapshot ManifestCache::snapshot() {
    std::lock_guard lock(mu);
    if (cacheValid && options_.now() - cachedAt < options_.lifetime) {
        return *cached;
    }
    cached = fetch();
    cachedAt = options_.now();
    cacheValid = true;
    publish(cached);
    return *cached;
}

std::shared_ptr<const ManifestSnapshot> ManifestCache::known() {
    std::lock_guard lock(knownMu_);
    return latest_;
}

// May be called with mu held, as known() never takes mu and the two locks are thus never taken in
// the opposite order.
void ManifestCache::publish(std::shared_ptr<const ManifestSnapshot> latest) {
    std::lock_guard lock(knownMu_);
    latest_ = std::move(latest);
}

void ManifestCache::loadCopy() {
    if (copyLoaded_) {
        return;
    }
    // Set before loading, so a missing or unreadable copy is not tried again at every fetch.
    copyLoaded_ = true;
    std::optional<ManifestCopy::Saved> saved = copy_.load();
    if (!saved) {
        return;
    }
    std::optional<ManifestSnapshot> decoded =
        decodeManifest(saved->body, settings_, options_.limits);
    if (!decoded) {
        logLine("manifest copy " + options_.copyFile.string() + " is not a manifest");
        return;
    }
    lastGood_ = std::make_shared<const ManifestSnapshot>(std::move(*decoded));
    lastGoodAt_ = saved->fetchedAt;
    // Published before the request to the site starts, so known() has something to give while that
    // request runs.
    publish(lastGood_);
}

std::shared_ptr<const ManifestSnapshot> ManifestCache::fetch() {
    loadCopy();
    std::optional<std::string> body = fetchManifestText(settings_, options_.limits);
    std::optional<ManifestSnapshot> fresh;
    if (body) {
        fresh = decodeManifest(*body, settings_, options_.limits);
    }
    if (fresh) {
        // The text is kept only once it has decoded. An answer that is not a manifest leaves the
        // earlier copy and lastGood_ in place and is treated like a site that could not be had.
        copy_.keep(*body);
        lastGood_ = std::make_shared<const ManifestSnapshot>(std::move(*fresh));
        // Wall-clock time, because this value is compared across runs and a steady clock's reading
        // means nothing in another run.
        lastGoodAt_ = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
        return lastGood_;
    }
    if (lastGood_) {
        // The time is set on a new object: lastGood_ may already have been handed out by known(),
        // and must itself keep earlierVisitAt at 0.
        auto earlier = std::make_shared<ManifestSnapshot>(*lastGood_);
        earlier->earlierVisitAt = lastGoodAt_;
        return earlier;
    }
    return std::make_shared<const ManifestSnapshot>(fallbackManifest(settings_));
}

LauncherInfo launcherInfo(const ManifestSnapshot& snapshot, std::string_view currentVersion) {
    // Passing the bare Manifest selects the other overload, so the two differ only in the visit
    // time.
    LauncherInfo info = launcherInfo(snapshot.manifest, currentVersion);
    info.EarlierVisitAt = snapshot.earlierVisitAt;
    return info;
}

LauncherInfo launcherInfo(const Manifest& manifest, std::string_view currentVersion) {
    LauncherInfo info;
    info.CurrentVersion = std::string(currentVersion);
    info.LatestVersion = manifest.Version;
    // A newer version without a download address is not offered as an update, though LatestVersion
    // still shows it.
    info.UpdateAvailable =
        !manifest.DownloadURL.empty() && versionNewer(manifest.Version, currentVersion);
    info.DownloadURL = manifest.DownloadURL;
    info.News = manifest.News;
    return info;
}

}  // namespace velmora
