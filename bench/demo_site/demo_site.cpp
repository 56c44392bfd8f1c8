/*
 * Brings up the demo machine on the port compiled into the launcher and prepares the CA file and
 * environment that launchers started later will use. Callers ask demoBuildProblem first, because
 * startDemoMachine takes the port and the CA path without checking them again.
 */
#include "demo_site.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "velmora/build_settings.hpp"

namespace velmora::bench {
namespace {

// The port of the built-in community address, when that is the demo's loopback one; else 0.
std::uint16_t demoSitePort() {
    constexpr std::string_view prefix = "https://127.0.0.1:";
    std::string_view site = generated::siteBaseURL;
    if (!site.starts_with(prefix)) {
        return 0;
    }
    // stoi stops at the first character that is not a digit, so "8443/" gives 8443; it throws when
    // no digit follows the prefix.
    return static_cast<std::uint16_t>(std::stoi(std::string(site.substr(prefix.size()))));
}

}  // namespace

std::optional<std::string> demoBuildProblem() {
    if (demoSitePort() == 0 || generated::extraCaFile.empty()) {
        return "it needs a launcher built for the demo community: siteBaseURL "
               "https://127.0.0.1:PORT (the default) and -DextraCaFile=PATH";
    }
    return std::nullopt;
}

std::unique_ptr<devstack::DemoMachine> startDemoMachine(
    const std::filesystem::path& work,
    std::function<void(const testsupport::FakeDiscordFrame&)> onDiscordFrame) {
    devstack::DemoOptions options;
    options.stateFolder = work / "community";
    options.sitePort = demoSitePort();
    options.onDiscordFrame = std::move(onDiscordFrame);
    auto demo = std::make_unique<devstack::DemoMachine>(std::move(options));
    const std::filesystem::path trusted(generated::extraCaFile);
    std::filesystem::create_directories(trusted.parent_path());
    // The CA file comes from the machine just built, so this has to follow its construction.
    // Overwriting replaces the CA an earlier run left there.
    std::filesystem::copy_file(demo->caFile(), trusted,
                               std::filesystem::copy_options::overwrite_existing);
    for (const auto& [name, value] : demo->launcherEnvironment()) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    // No session bus, so no accessibility or portal daemons are started and left behind.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    return demo;
}

}  // namespace velmora::bench
