#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "check.hpp"
#include "cli.hpp"
#include "core/result.hpp"

namespace velmora::cli {

// `check [--site URL | --file PATH] [--ca-file PEM] [--json] [--download] [--update-key KEY]`
// after the tool's own options, which it may repeat.
struct CheckCommand {
    check::CheckInput input;
    bool json = false;
};

// The command from its arguments (those after "check"), on the launcher's own rules: the site,
// CA, manifest limits, query attempts, update size limit, download time and key this launcher
// was built with, the site and CA of `options` in their place. Fails with the problem for a
// usage error: an unknown option, one without its value, both --site and --file, a key that is
// not Base64.
Result<CheckCommand> parseCheckCommand(std::span<const std::string> arguments,
                                       const Options& options);

// Runs the check and prints its report on `out`, as a table or as JSON, and on `err` what the
// check could not do; 0 when nothing was found, 1 when something was.
int runCheck(const CheckCommand& command, std::ostream& out, std::ostream& err);

}  // namespace velmora::cli
