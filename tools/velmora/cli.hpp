#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/app_services.hpp"

namespace velmora::cli {

// What the command line may change about the community, for this tool only.
struct Options {
    std::optional<std::string> site;
    std::optional<std::filesystem::path> caFile;
};

using ServicesFactory = std::function<AppServices(const Options&)>;

// `velmora [--site URL] [--ca-file PEM] call METHOD [ARG...]` runs one bound method through the
// bridge, each ARG one JSON value: the result's JSON on `out` and 0, or the failure text on
// `err` and 1. `velmora [...] servers` prints the server list as a table. `velmora [...] check
// [...]` checks the community's manifest, servers and update against the launcher's rules
// (check/check_command.hpp): 0 when nothing was found, 1 when something was. A wrong command
// line prints the usage on `err` and returns 2.
int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
        const ServicesFactory& makeServices);

}  // namespace velmora::cli
