#pragma once

#include <cstdint>
#include <filesystem>

#include "core/result.hpp"
#include "platform/dynamic_library.hpp"
#include "steam/workshop/steam_client_api.hpp"

namespace velmora {

// The Steam client library loaded and initialised for one provisioning run, with its Workshop
// interface. Destroying it shuts Steam's API down (when the library has a shutdown function)
// and then unloads the library: while the API is open as the game's app, Steam counts the game
// as running.
class WorkshopClient {
  public:
    // Loads the library at `library`, initialises the API, finds the Workshop interface and the
    // four item functions. Every failure after loading has shut down what was opened.
    static Result<WorkshopClient> open(const std::filesystem::path& library);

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
    void requestDownload(std::uint64_t id) const;

    struct DownloadCounters {
        std::uint64_t downloaded = 0;
        std::uint64_t total = 0;
    };
    DownloadCounters downloadCounters(std::uint64_t id) const;

  private:
    explicit WorkshopClient(platform::DynamicLibrary library);

    platform::DynamicLibrary library_;
    steam_client::ShutdownFunction* shutdown_ = nullptr;
    steam_client::RunCallbacksFunction* runCallbacks_ = nullptr;
    steam_client::ISteamUGC* ugc_ = nullptr;
    steam_client::GetItemStateFunction* getItemState_ = nullptr;
    steam_client::SubscribeItemFunction* subscribeItem_ = nullptr;
    steam_client::DownloadItemFunction* downloadItem_ = nullptr;
    steam_client::GetItemDownloadInfoFunction* getItemDownloadInfo_ = nullptr;
};

}  // namespace velmora
