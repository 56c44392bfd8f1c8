#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "community/community_settings.hpp"
#include "community/download_check.hpp"
#include "community/manifest.hpp"
#include "community/update_options.hpp"
#include "core/result.hpp"

namespace velmora {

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

// Downloads `downloadUrl` into N (streamed, never held whole, at most options.sizeLimit bytes),
// lets every check judge N, swaps E to O and N to E, and starts E; when E does not start, the
// old version goes back to E. An unframed reply, whose cut cannot be told from its end, is
// refused unless `completenessProven` (a checksum or signature will judge the whole file).
// Every failure leaves a launcher at E. The download's progress goes to options.progress.
Status installUpdate(const std::string& downloadUrl, const std::filesystem::path& caFile,
                     const UpdatePaths& paths, std::span<const DownloadCheck* const> checks,
                     bool completenessProven, const UpdateOptions& options);

// PerformUpdate: installs whatever the manifest's download_url names, checked against the
// manifest's sha256 when it gives one and against its signature when the launcher was built
// with the community's key.
Status performUpdate(const CommunitySettings& settings, const ManifestSnapshot& manifest,
                     const Result<UpdatePaths>& paths, const UpdateOptions& options);

// Removes the old version an earlier update left; says nothing when it cannot.
void cleanupUpdate();
void cleanupUpdate(const std::filesystem::path& executable);

}  // namespace velmora
