/*
 * Finds the folder by asking dladdr which loaded file contains `ownFolder` itself; a failed lookup
 * gives an empty path.
 */
#include <dlfcn.h>

#include "own_folder.hpp"

namespace velmora::fake_steam_client {

std::filesystem::path ownFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ownFolder), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    return std::filesystem::path(info.dli_fname).parent_path();
}

}  // namespace velmora::fake_steam_client
