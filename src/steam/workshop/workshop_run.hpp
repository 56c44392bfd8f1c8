#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "steam/workshop/helper_records.hpp"

namespace velmora {

inline constexpr std::chrono::milliseconds modPollPause{600};
inline constexpr std::chrono::minutes modDownloadDeadline{30};
// Poll cycles in a row in which Steam refuses to download an item that is neither installed
// nor on its way, after which that item fails the run: a mod removed from the Workshop or
// hidden would otherwise hold the launch for the whole deadline.
inline constexpr int refusedDownloadCycles = 5;

// What a provisioning run needs from around it. The helper program passes the steady clock, a
// real pause and its output; tests pass a clock that only moves when the run pauses.
struct WorkshopRunHooks {
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(std::chrono::milliseconds)> pause;
    // Told every record of the run as it happens (see helper_records.hpp); the outcome comes
    // before the library is shut down and unloaded.
    std::function<void(const HelperRecord&)> report;
    // The bytes free on the volume of a folder; nothing when unknown. Left empty, the free
    // space is not looked at.
    std::function<std::optional<std::uint64_t>(const std::filesystem::path&)> freeSpace;
};

// The work of the helper program, done in its own process: loads the Steam client
// library named in `request`, has Steam subscribe to and download every item that is not
// installed and up to date (reporting each it newly subscribed the account to), and polls
// until all are, reporting a progress record each cycle;
// fails after 30 minutes, or early for an item Steam refuses to download. Before anything is
// requested, each DLC of the request is asked for, and the first the account lacks ends the run.
// Each time the download size of another item becomes known, what is still to come of every
// unfinished item of known size is compared with the free space of the request's Workshop
// folder, and a run that cannot fit fails with a message that says how much is needed and where.
// The library is shut down and unloaded again on every way out.
void runProvisioning(const HelperRequest& request, const WorkshopRunHooks& hooks);

// The bytes free for this user on the volume of `folder`, or of its nearest existing parent
// when the folder is not made yet; nothing when that cannot be read.
std::optional<std::uint64_t> volumeFreeSpace(const std::filesystem::path& folder);

// A size as a message shows it: "350 МБ", "1,5 ГБ", rounded up or down to what is shown.
std::string shownSize(std::uint64_t bytes, bool roundUp);

// Bytes downloaded as a percentage of the total, truncated, 0 to 100 whatever the library
// reports: more bytes than the total count as 100. A counter above the signed 64-bit range is
// how a negative number written into it reads, and counts as nothing known: no percentage for
// such a total, 0 for such a byte count. Nothing for a total of 0 either.
// The helper's other work: unsubscribes the account from each item of `request.unsubscribe`
// through the library named in `request`, then reports done; fails when the library cannot.
void runUnsubscribe(const HelperRequest& request, const WorkshopRunHooks& hooks);

std::optional<std::int64_t> downloadPercent(std::uint64_t downloaded, std::uint64_t total);

}  // namespace velmora
