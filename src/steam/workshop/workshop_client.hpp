#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "core/result.hpp"
#include "platform/dynamic_library.hpp"
#include "steam/workshop/steam_client_api.hpp"

namespace velmora {

// Told the name of each function of the library just before it is called, and "load" and
// "unload" before the library is loaded and unloaded: a call that never returns is seen.
using LibraryCallObserver = std::function<void(std::string_view call)>;

// The Steam client library loaded and initialised for one provisioning run, with its Workshop
// interface. Destroying it shuts Steam's API down (when the library has a shutdown function)
// and then unloads the library: while the API is open as the game's app, Steam counts the game
// as running.
class WorkshopClient {
  public:
    // Loads the library at `library`, which must be a regular file, initialises the API, finds
    // the Workshop interface and the four item functions. Every failure after loading has shut
    // down what was opened.
    static Result<WorkshopClient> open(const std::filesystem::path& library,
                                       LibraryCallObserver beforeCall = {});

    WorkshopClient(WorkshopClient&& other) noexcept;
    WorkshopClient& operator=(WorkshopClient&&) = delete;
    WorkshopClient(const WorkshopClient&) = delete;
    WorkshopClient& operator=(const WorkshopClient&) = delete;
    ~WorkshopClient();

    // Lets Steam deliver what it has for the process; nothing when the library has no such
    // function.
    void runCallbacks() const;
    std::uint32_t itemState(std::uint64_t id) const;
    void subscribe(std::uint64_t id) const;
    // False when the library has no UnsubscribeItem function.
    bool unsubscribe(std::uint64_t id) const;
    // False when Steam refuses to download the item.
    bool requestDownload(std::uint64_t id) const;

    struct DownloadCounters {
        std::uint64_t downloaded = 0;
        std::uint64_t total = 0;
    };
    DownloadCounters downloadCounters(std::uint64_t id) const;
    // Whether the DLC `app` is installed for the account; nothing when the library has no Apps
    // interface to ask.
    std::optional<bool> dlcInstalled(steam_client::AppId app);

  private:
    WorkshopClient(platform::DynamicLibrary library, LibraryCallObserver beforeCall);
    void before(std::string_view call) const;

    platform::DynamicLibrary library_;
    LibraryCallObserver beforeCall_;
    bool loaded_ = false;
    steam_client::ShutdownFunction* shutdown_ = nullptr;
    steam_client::RunCallbacksFunction* runCallbacks_ = nullptr;
    steam_client::ISteamUGC* ugc_ = nullptr;
    steam_client::GetItemStateFunction* getItemState_ = nullptr;
    steam_client::SubscribeItemFunction* subscribeItem_ = nullptr;
    steam_client::DownloadItemFunction* downloadItem_ = nullptr;
    steam_client::GetItemDownloadInfoFunction* getItemDownloadInfo_ = nullptr;
    steam_client::UnsubscribeItemFunction* unsubscribeItem_ = nullptr;
    // Found on the first DLC question only, so a launch that needs no DLC calls nothing more.
    bool appsLooked_ = false;
    steam_client::ISteamApps* apps_ = nullptr;
    steam_client::IsDlcInstalledFunction* isDlcInstalled_ = nullptr;
};

}  // namespace velmora
