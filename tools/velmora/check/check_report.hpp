#pragma once

#include <string>

#include "finding.hpp"

namespace velmora::check {

// The report as a person reads it: the manifest's source, then one block per group (the
// document, each server with findings in the manifest's order, the update), one line per
// finding with where to fix it and what was found, and the number of findings. Text from the
// manifest, servers and the network is made printable first.
std::string reportTable(const CheckReport& report);

// The report for scripts: {"source", "count", "findings": [{"group", "server" and "label" for
// a server's finding, "code", "path", "text"}]}, the findings in the table's order.
std::string reportJson(const CheckReport& report);

}  // namespace velmora::check
