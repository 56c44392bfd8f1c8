#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "community/community_settings.hpp"
#include "core/records.hpp"

namespace velmora {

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

// The community's manifest merged over the built-in one; never fails, never reports.
ManifestSnapshot fetchManifest(const CommunitySettings& settings,
                               const ManifestLimits& limits = {});

// The manifest document `body` merged over the built-in manifest, which alone is returned for
// a body that is not a manifest. A list cut to the limit is logged.
ManifestSnapshot manifestFromText(std::string_view body, const CommunitySettings& settings,
                                  const ManifestLimits& limits = {});

struct ManifestCacheOptions {
    ManifestLimits limits;
    std::chrono::milliseconds lifetime{30'000};
    std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
};

// Holds the merged manifest for `lifetime`, failed fetches included. `mu` is held through a
// whole fetch, so callers that arrive meanwhile wait for its result and at most one manifest
// request is ever under way.
class ManifestCache {
  public:
    explicit ManifestCache(CommunitySettings settings, ManifestCacheOptions options = {});

    Manifest manifest();
    ManifestSnapshot snapshot();

  private:
    CommunitySettings settings_;
    ManifestCacheOptions options_;
    std::mutex mu;
    ManifestSnapshot cached;
    std::chrono::steady_clock::time_point cachedAt;
    bool cacheValid = false;
};

// GetInfo's record: the launcher's version against the manifest's, and the news.
LauncherInfo launcherInfo(const Manifest& manifest, std::string_view currentVersion);

}  // namespace velmora
