#pragma once

#include <string>
#include <vector>

#include "core/records.hpp"

namespace velmora::cli {

// The servers as aligned columns: label, category, online, players/max, login queue, time of
// day, ping ms, map (or the query's error for a server that did not answer).
std::string serverTable(const std::vector<ServerStatus>& servers);

}  // namespace velmora::cli
