#pragma once

#include "app/app_services.hpp"
#include "cli.hpp"

namespace velmora::cli {

// The community and game services this launcher was built with, with the site and the CA that
// the command line names in their place, and the Discord presence (whose site button follows
// the site named here).
AppServices communityServicesFor(const Options& options);

}  // namespace velmora::cli
