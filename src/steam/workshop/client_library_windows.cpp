/*
 * Takes steam_api64.dll from the folder of the game executable and fails with notFound when no
 * regular file of that name is there.
 */
#include "platform/file_existence.hpp"
#include "steam/workshop/client_library.hpp"

namespace velmora {

Result<std::filesystem::path> steamClientLibrary(const ClientLibrarySearch& search) {
    std::filesystem::path library = search.gameExecutable.parent_path() / "steam_api64.dll";
    if (!platform::regularFileExists(library)) {
        return Failure{"steam_api64.dll не найден рядом с DayZ", ErrorKind::notFound};
    }
    return library;
}

}  // namespace velmora
