/*
 * Loads the Steam client library, looks up its functions by name and wraps them as methods on
 * Workshop items. Opening runs in a fixed order: load, initialise, find the Workshop interface,
 * bind the item functions; a client is returned only if all of these succeed, so the item methods
 * can use their pointers without checking. Calls into the library are announced to the observer
 * first. Whatever was opened is undone by the destructor, which relies on moves leaving the source
 * with nothing to release.
 */
#include "steam/workshop/workshop_client.hpp"

#include <string>
#include <utility>

#include "core/utf8.hpp"
#include "platform/file_existence.hpp"

namespace velmora {

using namespace steam_client;

namespace {

// Fills `slot` with the exported function `name`, or names it in `missing` when it is the first
// one the library lacks.
template <class Function>
void bindFunction(const platform::DynamicLibrary& api, std::string_view name, Function*& slot,
                  std::string_view& missing) {
    // An earlier failure is kept, so the error names the first absent function in binding order
    // and later lookups are skipped.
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

WorkshopClient::WorkshopClient(platform::DynamicLibrary library, LibraryCallObserver beforeCall)
    : library_(std::move(library)), beforeCall_(std::move(beforeCall)), loaded_(true) {}

// Clears `loaded_` and `shutdown_` in the source, so its destructor neither shuts the API down nor
// unloads the library while the new object uses them. The other pointers are plain copies, since
// the destructor doesn't act on them. A new member must be added here as well.
WorkshopClient::WorkshopClient(WorkshopClient&& other) noexcept
    : library_(std::move(other.library_)),
      beforeCall_(std::move(other.beforeCall_)),
      loaded_(std::exchange(other.loaded_, false)),
      shutdown_(std::exchange(other.shutdown_, nullptr)),
      runCallbacks_(other.runCallbacks_),
      ugc_(other.ugc_),
      getItemState_(other.getItemState_),
      subscribeItem_(other.subscribeItem_),
      downloadItem_(other.downloadItem_),
      getItemDownloadInfo_(other.getItemDownloadInfo_),
      unsubscribeItem_(other.unsubscribeItem_),
      appsLooked_(other.appsLooked_),
      apps_(other.apps_),
      isDlcInstalled_(other.isDlcInstalled_) {}

// Shutdown has to come before the unload, because its code lives in the library. `shutdown_` is
// set only after a successful initialisation, so a failed one leads to the unload alone.
WorkshopClient::~WorkshopClient() {
    if (shutdown_ != nullptr) {
        before(shutdownName);
        shutdown_();
    }
    if (loaded_) {
        before("unload");
        library_.unload();
    }
}

void WorkshopClient::before(std::string_view call) const {
    // Calling an empty std::function throws, so a client without an observer skips it.
    if (beforeCall_) {
        beforeCall_(call);
    }
}

Result<WorkshopClient> WorkshopClient::open(const std::filesystem::path& library,
                                            LibraryCallObserver beforeCall) {
    const std::string where = pathToUtf8(library);
    // Opening a FIFO or a device to load it could wait for ever.
    if (!platform::regularFileExists(library)) {
        return Failure{"Failed to load " + where + ": не обычный файл", ErrorKind::io};
    }
    // No client exists yet, so the observer is called directly here. It is moved into the client
    // further down and must not be used through this parameter after that.
    if (beforeCall) {
        beforeCall("load");
    }
    Result<platform::DynamicLibrary> loaded = platform::DynamicLibrary::load(library);
    if (!loaded) {
        return Failure{"Failed to load " + where + ": " + loaded.error(), ErrorKind::io};
    }
    // From here on every way out, this function's failures included, unloads the library, and
    // once the API is up, shuts it down first.
    WorkshopClient client(std::move(*loaded), std::move(beforeCall));
    // Refers to the library inside the client, because `loaded` has been moved from.
    const platform::DynamicLibrary& api = client.library_;
    Result<InitFunction*> init = api.function<InitFunction>(initName);
    if (!init) {
        return Failure{"Failed to find " + std::string(initName) + " procedure in " + where + ": " +
                           init.error(),
                       ErrorKind::notFound};
    }
    client.before(initName);
    if (!(*init)()) {
        return Failure{"Steam не запущен — открой Steam и войди в аккаунт", ErrorKind::refused};
    }

    // A missing shutdown or callback function is not an error: the pointer stays null and the
    // place that would call it skips it.
    if (auto shutdown = api.function<ShutdownFunction>(shutdownName)) {
        client.shutdown_ = *shutdown;
    }
    if (auto runCallbacks = api.function<RunCallbacksFunction>(runCallbacksName)) {
        client.runCallbacks_ = *runCallbacks;
    }
    for (std::string_view name : accessorNames) {
        if (auto accessor = api.function<AccessorFunction>(name)) {
            client.before(name);
            client.ugc_ = (*accessor)();
            // An accessor can be exported and still return null. If v021 does so, the loop goes on
            // to v020, and only when no name gives an interface does opening fail.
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
    // Only removal needs it; a library without it still downloads.
    if (auto unsubscribe = api.function<UnsubscribeItemFunction>(unsubscribeItemName)) {
        client.unsubscribeItem_ = *unsubscribe;
    }
    return client;
}

void WorkshopClient::runCallbacks() const {
    if (runCallbacks_ != nullptr) {
        before(runCallbacksName);
        runCallbacks_();
    }
}

std::uint32_t WorkshopClient::itemState(std::uint64_t id) const {
    before(getItemStateName);
    return getItemState_(ugc_, id);
}

// The call only starts a request to Steam. Its handle is dropped, so nothing here reports the
// outcome.
void WorkshopClient::subscribe(std::uint64_t id) const {
    before(subscribeItemName);
    subscribeItem_(ugc_, id);
}

// True means that the request was made, not that Steam has carried it out.
bool WorkshopClient::unsubscribe(std::uint64_t id) const {
    if (unsubscribeItem_ == nullptr) {
        return false;
    }
    before(unsubscribeItemName);
    unsubscribeItem_(ugc_, id);
    return true;
}

bool WorkshopClient::requestDownload(std::uint64_t id) const {
    before(downloadItemName);
    // The last argument asks for high priority.
    return downloadItem_(ugc_, id, true);
}

WorkshopClient::DownloadCounters WorkshopClient::downloadCounters(std::uint64_t id) const {
    // Both counters start at zero, so they read as zero if the library writes nothing. Its return
    // value is not passed on.
    DownloadCounters counters;
    before(getItemDownloadInfoName);
    getItemDownloadInfo_(ugc_, id, &counters.downloaded, &counters.total);
    return counters;
}

std::optional<bool> WorkshopClient::dlcInstalled(AppId app) {
    if (!appsLooked_) {
        // Set before the lookup, so a library without these functions is searched once and later
        // questions get the same empty answer.
        appsLooked_ = true;
        auto accessor = library_.function<AppsAccessorFunction>(appsAccessorName);
        auto isInstalled = library_.function<IsDlcInstalledFunction>(isDlcInstalledName);
        // Both functions are needed before either is used. A non-null `apps_` therefore implies
        // that `isDlcInstalled_` is set, and the check below covers both.
        if (accessor && isInstalled) {
            before(appsAccessorName);
            apps_ = (*accessor)();
            isDlcInstalled_ = *isInstalled;
        }
    }
    if (apps_ == nullptr) {
        return std::nullopt;
    }
    before(isDlcInstalledName);
    return isDlcInstalled_(apps_, app);
}

}  // namespace velmora
