#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "community/community_settings.hpp"
#include "community/download_check.hpp"
#include "community/manifest.hpp"
#include "community/update_options.hpp"
#include "core/result.hpp"

namespace velmora {

// Why PerformUpdate does not start: the manifest names no https address to download.
inline constexpr std::string_view updateLinkUnavailableText = "ссылка на обновление недоступна";

// The three files of an update, all beside the running executable.
struct UpdatePaths {
    std::filesystem::path executable;  // E: the launcher, after the swap the new version
    std::filesystem::path download;    // N: E + ".new", the download target
    std::filesystem::path previous;    // O: E + ".old", the old version after the swap
};

// E made absolute and clean, N and O formed from it.
UpdatePaths updatePaths(const std::filesystem::path& executable);

// The paths of the running launcher. Taken once, at start-up: once an update has moved the
// running file aside, the system names the moved file (E.old) as the running executable, and a
// second update in the same process must still work on E.
Result<UpdatePaths> runningUpdatePaths();

// Downloads `downloadUrl` into `target` as an update is downloaded: streamed, never held whole,
// within options.timeLimit, only from a 200 reply, at most options.sizeLimit bytes, and refused
// when unframed (its cut cannot be told from its end) unless `completenessProven`. Fails with
// the reason the launcher gives; then nothing is left at `target`.
Status downloadUpdate(const std::string& downloadUrl, const std::filesystem::path& caFile,
                      const std::filesystem::path& target, bool completenessProven,
                      const UpdateOptions& options);

// Downloads `downloadUrl` into N (streamed, never held whole, at most options.sizeLimit bytes),
// lets every check judge N, swaps E to O and N to E, and starts E; when E does not start, the
// old version goes back to E. An unframed reply, whose cut cannot be told from its end, is
// refused unless `completenessProven` (a checksum or signature will judge the whole file).
// Every failure leaves a launcher at E. The download's progress goes to options.progress.
Status installUpdate(const std::string& downloadUrl, const std::filesystem::path& caFile,
                     const UpdatePaths& paths, std::span<const DownloadCheck* const> checks,
                     bool completenessProven, const UpdateOptions& options);

// What the manifest and the launcher's key ask of a download besides being a program: its
// SHA-256 when the manifest gives one, its signature when the launcher has the community's key.
struct ManifestDownloadChecks {
    std::optional<Sha256Check> sha256;
    std::optional<SignatureCheck> signature;

    // The checks present, in that order; they point into this object.
    std::vector<const DownloadCheck*> all() const;
};

// The checks for `manifest`'s download. With a key, a manifest without a signature is refused
// before anything is downloaded.
Result<ManifestDownloadChecks> manifestDownloadChecks(const ManifestSnapshot& manifest,
                                                      const std::string& publicKey);

// PerformUpdate: installs whatever the manifest's download_url names, checked against the
// manifest's sha256 when it gives one and against its signature when the launcher was built
// with the community's key.
Status performUpdate(const CommunitySettings& settings, const ManifestSnapshot& manifest,
                     const Result<UpdatePaths>& paths, const UpdateOptions& options);

// Removes the old version an earlier update left; says nothing when it cannot.
void cleanupUpdate();
void cleanupUpdate(const std::filesystem::path& executable);

}  // namespace velmora
