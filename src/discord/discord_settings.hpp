#pragma once

#include <string>

namespace velmora {

// What the presence needs to know about the community; tests pass their own values.
struct DiscordSettings {
    std::string discordAppID;      // the Discord application, 19 decimal digits
    std::string discordInviteURL;  // the community's Discord invitation link
    std::string siteBaseURL;       // the community web service's base, no trailing slash
};

// The settings this launcher was built with.
DiscordSettings compiledDiscordSettings();

}  // namespace velmora
