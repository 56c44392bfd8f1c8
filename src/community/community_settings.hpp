#pragma once

#include <filesystem>
#include <string>

namespace velmora {

// What the community services need to know about the community; tests and the demo point it at
// a loopback service.
struct CommunitySettings {
    std::string launcherVersion;
    std::string siteBaseURL;  // https base of the community web service, no trailing slash
    std::string fallbackServerHost;
    std::string reportToken;
    // An extra CA bundle to trust besides the system's store; empty = the system's store only.
    // Only the libcurl client reads it: WinHTTP trusts the Windows root store alone, so a demo
    // or test CA must be installed there on Windows.
    std::filesystem::path caFile;
};

// The settings this launcher was built with.
CommunitySettings compiledCommunitySettings();

}  // namespace velmora
