#pragma once

#include <cstddef>
#include <vector>

#include "community/a2s/ask_servers.hpp"
#include "core/records.hpp"
#include "finding.hpp"

namespace velmora::check {

// What server `index` of the manifest says of itself against what the manifest says of it. A
// server that does not answer its info query has that finding alone. Otherwise: its rules
// that could not be read; the game port it announces when it differs from the manifest's `port`
// (unless `comparePort` is false, for a port the reader skipped); the Workshop mods it requires
// that the manifest lacks and the manifest's mods it does not load, compared by Workshop
// number (a mod off the Workshop cannot be compared), a pair with the same name and different
// numbers told as one mistyped id; each DLC it requires while the manifest gives it no badge;
// a password.
std::vector<Finding> serverFindings(std::size_t index, const ServerStatus& server,
                                    const ServerAnswer& answer, bool comparePort);

}  // namespace velmora::check
