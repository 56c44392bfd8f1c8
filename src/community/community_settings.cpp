/*
 * Gathers the values generated at build time into one CommunitySettings that owns its own copies;
 * their order must match the struct's fields.
 */
#include "community/community_settings.hpp"

#include <velmora/build_settings.hpp>

namespace velmora {

CommunitySettings compiledCommunitySettings() {
    return {std::string(generated::launcherVersion), std::string(generated::siteBaseURL),
            std::string(generated::fallbackServerHost), std::string(generated::reportToken),
            std::filesystem::path(std::string(generated::extraCaFile))};
}

}  // namespace velmora
