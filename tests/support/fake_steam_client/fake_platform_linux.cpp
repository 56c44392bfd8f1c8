/*
 * Finds the library's own folder by asking the loader which file holds the address of ownFolder,
 * and reads variables and crashes through the C library.
 */
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>

#include "fake_platform.hpp"

namespace velmora::fake_steam_client {

std::filesystem::path ownFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ownFolder), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    return std::filesystem::path(info.dli_fname).parent_path();
}

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

void crash() {
    // A handler installed by the host process would otherwise catch the signal. abort() covers the
    // case where raise returns, because this function must not.
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
    std::abort();
}

}  // namespace velmora::fake_steam_client
