#include "steam/workshop/workshop_client.hpp"

#include <string>
#include <utility>

#include "core/utf8.hpp"

namespace velmora {

using namespace steam_client;

namespace {

// Fills `slot` with the exported function `name`, or names it in `missing` when it is the first
// one the library lacks.
template <class Function>
void bindFunction(const platform::DynamicLibrary& api, std::string_view name, Function*& slot,
                  std::string_view& missing) {
    if (!missing.empty()) {
        return;
    }
    if (Result<Function*> found = api.function<Function>(name)) {
        slot = *found;
    } else {
        missing = name;
    }
}

}  // namespace

WorkshopClient::WorkshopClient(platform::DynamicLibrary library) : library_(std::move(library)) {}

WorkshopClient::WorkshopClient(WorkshopClient&& other) noexcept
    : library_(std::move(other.library_)),
      shutdown_(std::exchange(other.shutdown_, nullptr)),
      runCallbacks_(other.runCallbacks_),
      ugc_(other.ugc_),
      getItemState_(other.getItemState_),
      subscribeItem_(other.subscribeItem_),
      downloadItem_(other.downloadItem_),
      getItemDownloadInfo_(other.getItemDownloadInfo_) {}

WorkshopClient::~WorkshopClient() {
    if (shutdown_ != nullptr) {
        shutdown_();
    }
    library_.unload();
}

Result<WorkshopClient> WorkshopClient::open(const std::filesystem::path& library) {
    const std::string where = pathToUtf8(library);
    Result<platform::DynamicLibrary> loaded = platform::DynamicLibrary::load(library);
    if (!loaded) {
        return Failure{"Failed to load " + where + ": " + loaded.error(), ErrorKind::io};
    }
    Result<InitFunction*> init = loaded->function<InitFunction>(initName);
    if (!init) {
        return Failure{"Failed to find " + std::string(initName) + " procedure in " + where + ": " +
                           init.error(),
                       ErrorKind::notFound};
    }
    if (!(*init)()) {
        return Failure{"Steam не запущен — открой Steam и войди в аккаунт", ErrorKind::refused};
    }

    // From here on every way out, this function's failures included, shuts the API down
    // before the library goes.
    WorkshopClient client(std::move(*loaded));
    const platform::DynamicLibrary& api = client.library_;
    if (auto shutdown = api.function<ShutdownFunction>(shutdownName)) {
        client.shutdown_ = *shutdown;
    }
    if (auto runCallbacks = api.function<RunCallbacksFunction>(runCallbacksName)) {
        client.runCallbacks_ = *runCallbacks;
    }
    for (std::string_view name : accessorNames) {
        if (auto accessor = api.function<AccessorFunction>(name)) {
            client.ugc_ = (*accessor)();
            if (client.ugc_ != nullptr) {
                break;
            }
        }
    }
    if (client.ugc_ == nullptr) {
        return Failure{"не удалось получить интерфейс Steam Workshop", ErrorKind::notFound};
    }

    std::string_view missing;
    bindFunction(api, getItemStateName, client.getItemState_, missing);
    bindFunction(api, subscribeItemName, client.subscribeItem_, missing);
    bindFunction(api, downloadItemName, client.downloadItem_, missing);
    bindFunction(api, getItemDownloadInfoName, client.getItemDownloadInfo_, missing);
    if (!missing.empty()) {
        return Failure{"Библиотека Steam " + where + " не содержит функции " +
                           std::string(missing) +
                           ", без которой моды не загрузить. Проверьте целостность файлов игры "
                           "в Steam",
                       ErrorKind::notFound};
    }
    return client;
}

void WorkshopClient::runCallbacks() const {
    if (runCallbacks_ != nullptr) {
        runCallbacks_();
    }
}

std::uint32_t WorkshopClient::itemState(std::uint64_t id) const {
    return getItemState_(ugc_, id);
}

void WorkshopClient::subscribe(std::uint64_t id) const {
    subscribeItem_(ugc_, id);
}

void WorkshopClient::requestDownload(std::uint64_t id) const {
    downloadItem_(ugc_, id, true);
}

WorkshopClient::DownloadCounters WorkshopClient::downloadCounters(std::uint64_t id) const {
    DownloadCounters counters;
    getItemDownloadInfo_(ugc_, id, &counters.downloaded, &counters.total);
    return counters;
}

}  // namespace velmora
