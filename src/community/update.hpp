#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "community/community_settings.hpp"
#include "community/download_check.hpp"
#include "community/manifest.hpp"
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

struct UpdateOptions {
    std::filesystem::path executable;  // empty: the running executable
    std::chrono::milliseconds timeLimit{300'000};
};

// Downloads `downloadUrl` into N (streamed, never held whole), lets every check judge N, swaps
// E to O and N to E, and starts E. Every failure leaves E in place.
Status installUpdate(const std::string& downloadUrl, const std::filesystem::path& caFile,
                     std::span<const DownloadCheck* const> checks, const UpdateOptions& options);

// PerformUpdate: installs whatever the manifest's download_url names, checked against the
// manifest's sha256 when it gives one, then hands the quit to the window shell.
Status performUpdate(const CommunitySettings& settings, const ManifestSnapshot& manifest,
                     const std::function<void()>& requestQuit, const UpdateOptions& options = {});

// Removes the old version an earlier update left; says nothing when it cannot.
void cleanupUpdate();
void cleanupUpdate(const std::filesystem::path& executable);

}  // namespace velmora
