#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "community/community_settings.hpp"
#include "community/manifest_copy.hpp"
#include "core/json_reader.hpp"
#include "core/records.hpp"
#include "core/result.hpp"

namespace velmora {

// The document's keys for the download that the Manifest record does not hold.
inline constexpr std::string_view manifestSha256Key = "sha256";
inline constexpr std::string_view manifestSignatureKey = "signature";
inline constexpr std::array<std::string_view, 2> manifestDownloadKeys{manifestSha256Key,
                                                                      manifestSignatureKey};

// A manifest together with what the launcher keeps beside it for the download: the SHA-256
// that the document's optional "sha256" key gives and the signature of its optional
// "signature" key. Present but not a string, either is kept as an empty text, which no
// download matches.
struct ManifestSnapshot {
    ManifestSnapshot() = default;
    // A bare manifest promises no checksum.
    ManifestSnapshot(Manifest manifestRecord) : manifest(std::move(manifestRecord)) {}

    Manifest manifest;
    // The servers are the community's own, from its document, not the built-in list: what is
    // decided from the whole list (which mods no server uses) is decided only then.
    bool communityServers = false;
    std::optional<std::string> downloadSha256;
    std::optional<std::string> downloadSignature;  // Base64
    // 0, unless the site could not be had and this is the manifest it gave on an earlier visit:
    // then when it gave it, in seconds since the Unix epoch.
    std::int64_t earlierVisitAt = 0;
};

struct ManifestLimits {
    std::chrono::milliseconds timeLimit{6'000};
    std::size_t bodyLimit = 1'048'576;
    // Each list of the document (the servers, the news, a server's mods) keeps at most this many
    // items: a hostile document must not make the launcher query or draw hundreds of thousands.
    std::size_t maxListItems = 10'000;
};

// The manifest built into the launcher, used whenever the community's cannot be had.
Manifest fallbackManifest(const CommunitySettings& settings);

// The body of the site's manifest when the site answers 200 within the limits; never reports.
std::optional<std::string> fetchManifestText(const CommunitySettings& settings,
                                             const ManifestLimits& limits = {});

// The community's manifest merged over the built-in one; never fails, never reports.
ManifestSnapshot fetchManifest(const CommunitySettings& settings,
                               const ManifestLimits& limits = {});

// How one manifest document was read, for the admin's check.
struct ManifestReading {
    // The record as the reader filled it, before the merge, and the download keys beside it:
    // every value of the wrong type skipped, every list cut to the limit. Filled also when the
    // launcher refuses the document.
    Manifest asRead;
    std::optional<std::string> downloadSha256;
    std::optional<std::string> downloadSignature;
    // Every value skipped, key passed over (the download keys apart) and list cut.
    std::vector<JsonReadNote> notes;
    // Why the launcher refuses the document and uses the built-in manifest in its place: text
    // that is not JSON, or the first value of the wrong type.
    std::optional<Failure> refusal;
};

// The manifest document `body` merged over the built-in manifest; none for a body that is not a
// manifest. A list cut to the limit is logged. With `reading`, how the document was read goes
// there too; the result is the same with or without it.
std::optional<ManifestSnapshot> decodeManifest(std::string_view body,
                                               const CommunitySettings& settings,
                                               const ManifestLimits& limits = {},
                                               ManifestReading* reading = nullptr);

// The same, with the built-in manifest alone for a body that is not a manifest.
ManifestSnapshot manifestFromText(std::string_view body, const CommunitySettings& settings,
                                  const ManifestLimits& limits = {},
                                  ManifestReading* reading = nullptr);

struct ManifestCacheOptions {
    ManifestLimits limits;
    std::chrono::milliseconds lifetime{30'000};
    std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
    // Where the last manifest the site gave is kept between runs; empty for nowhere.
    std::filesystem::path copyFile;
};

// Holds the merged manifest for `lifetime`, failed fetches included. `mu` is held through a
// whole fetch, so callers that arrive meanwhile wait for its result and at most one manifest
// request is ever under way.
//
// When the site cannot be had, the last manifest it gave stands in for it: the one of this run,
// else the copy kept in `copyFile`, which every fetch the site answers renews. Only without
// either does the built-in manifest stand in.
class ManifestCache {
  public:
    explicit ManifestCache(CommunitySettings settings, ManifestCacheOptions options = {});

    Manifest manifest();
    ManifestSnapshot snapshot();

    // The newest manifest known, at once, whatever fetch is under way: the cached one, even past
    // its lifetime; before the first fetch has ended, the kept copy as a preview (with
    // earlierVisitAt 0, since whether the site can be had is not known yet); null before the
    // first fetch has begun, or with neither.
    std::shared_ptr<const ManifestSnapshot> known();

  private:
    // The manifest of the site, else of an earlier visit, else the built-in one. Under `mu`.
    std::shared_ptr<const ManifestSnapshot> fetch();
    // Loads the kept copy, once, before the first request. Under `mu`.
    void loadCopy();
    void publish(std::shared_ptr<const ManifestSnapshot> latest);

    CommunitySettings settings_;
    ManifestCacheOptions options_;
    std::mutex mu;
    // Never changed once filled, so known() can hand it out while the next fetch runs.
    std::shared_ptr<const ManifestSnapshot> cached;
    std::chrono::steady_clock::time_point cachedAt;
    bool cacheValid = false;
    ManifestCopy copy_;
    bool copyLoaded_ = false;
    // The last manifest the site gave, this run or an earlier one (its earlierVisitAt 0), and
    // when it gave it.
    std::shared_ptr<const ManifestSnapshot> lastGood_;
    std::int64_t lastGoodAt_ = 0;

    // Guards `latest_` alone, and is held only to copy the pointer, so that known() never
    // waits for a fetch.
    std::mutex knownMu_;
    std::shared_ptr<const ManifestSnapshot> latest_;
};

// GetInfo's record: the launcher's version against the manifest's, and the news.
LauncherInfo launcherInfo(const Manifest& manifest, std::string_view currentVersion);
// The same, saying too whether the manifest comes from an earlier visit.
LauncherInfo launcherInfo(const ManifestSnapshot& snapshot, std::string_view currentVersion);

}  // namespace velmora
