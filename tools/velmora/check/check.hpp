#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

#include "community/a2s/get_servers.hpp"
#include "community/community_settings.hpp"
#include "community/manifest.hpp"
#include "community/update_options.hpp"
#include "finding.hpp"

namespace velmora::check {

// What to check and the launcher's rules to check it by.
struct CheckInput {
    // The site whose /launcher.json is read, and the CA to trust besides the system's.
    CommunitySettings settings;
    // Read the manifest from this file instead of the site.
    std::optional<std::filesystem::path> file;
    ManifestLimits manifest;
    GetServersLimits queries;
    // The launcher's size limit, key and download time for the update.
    UpdateOptions update;
    // Download the update and judge it, rather than only asking for it.
    bool download = false;
    std::chrono::milliseconds askTimeLimit{30'000};
};

// The manifest read as the launcher reads it (from the site with its request, limits and
// status rule, or from a file), every server asked for its info and rules at once, and the
// update asked for (or downloaded) meanwhile: everything the launcher would read or meet other
// than the community meant. Servers whose host or query port the launcher would refuse, or
// whose values were skipped, are not asked. Lasts about as long as the slowest server's
// attempts or the update's answer, whichever is longer.
CheckReport checkCommunity(const CheckInput& input);

}  // namespace velmora::check
