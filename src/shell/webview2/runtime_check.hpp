#pragma once

// Whether the WebView2 runtime is new enough, and what happens when it is not: the player is
// asked, Microsoft's bootstrapper is fetched, checked and run. Free of platform types; the
// effects come through RuntimeInstaller, so the whole flow is tested on every platform.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace velmora::shell::webview2 {

inline constexpr std::string_view minimumRuntimeVersion = "94.0.992.31";

inline constexpr std::string_view missingRequirementsTitle = "Missing Requirements";
inline constexpr std::string_view runtimeRequiredText =
    "The WebView2 runtime is required. Press Ok to download and install. Note: The installer "
    "will download silently so please wait.";
inline constexpr std::string_view runtimeOutdatedText =
    "The WebView2 runtime needs updating. Press Ok to download and install. Note: The installer "
    "will download silently so please wait.";
inline constexpr std::string_view runtimeNotInstalledError = "WebView2 runtime not installed";
inline constexpr std::string_view errorTitle = "Error";
inline constexpr std::string_view installFailedText =
    "The runtime failed to install correctly. Please try again.";
inline constexpr std::string_view bootstrapperFileName = "MicrosoftEdgeWebview2Setup.exe";

enum class RuntimeState { ready, missing, outdated };

// The state of an installed runtime of `version` (nothing: none installed). Versions are
// compared part by part as numbers; a version that does not read as dotted numbers is outdated.
RuntimeState judgeRuntime(const std::optional<std::string>& version);

// What the runtime check does to the outside world.
class RuntimeInstaller {
  public:
    virtual ~RuntimeInstaller() = default;
    // The "Missing Requirements" box with OK and Cancel; true for OK.
    virtual bool askToInstall(std::string_view text) = 0;
    // A box titled "Error" with `text`.
    virtual void showError(std::string_view text) = 0;
    // Where the bootstrapper goes: the user's temporary folder.
    virtual Result<std::filesystem::path> bootstrapperPath() = 0;
    virtual Status download(const std::filesystem::path& target) = 0;
    // Refuses a file that does not carry a valid signature; downloaded code runs only after.
    virtual Status verify(const std::filesystem::path& file) = 0;
    // Runs the program, waits for it to end and gives its exit status.
    virtual Result<unsigned long> runAndWait(const std::filesystem::path& program) = 0;
    virtual void remove(const std::filesystem::path& file) = 0;
};

// Goes on when the runtime is ready; otherwise asks, and on OK installs it. Fails with
// "WebView2 runtime not installed" on Cancel, and with the error (after an "Error" box) when
// the bootstrapper cannot be had, fails its check or cannot be started. A bootstrapper that
// ends with another status than 0 gets the "failed to install" box, and start-up goes on.
Status ensureRuntime(RuntimeState state, RuntimeInstaller& installer);

}  // namespace velmora::shell::webview2
