#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli.hpp"
#include "community_options.hpp"

namespace velmora {

struct Outcome {
    int status = 0;
    std::string out;
    std::string err;
};

// The command line as admins run it, wired to the services this launcher was built with.
inline Outcome velmora(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    int status = cli::run(arguments, out, err, cli::communityServicesFor);
    return {status, out.str(), err.str()};
}

}  // namespace velmora
