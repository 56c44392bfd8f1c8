/*
 * Refuses at once when Steam is a Flatpak, else takes the first regular file named
 * libsteam_api.so, so that a copy beside the game wins over the launcher's. The failure names both
 * folders, as either is a place to put the file.
 */
#include "core/utf8.hpp"
#include "platform/file_existence.hpp"
#include "steam/workshop/client_library.hpp"

namespace velmora {

Result<std::filesystem::path> steamClientLibrary(const ClientLibrarySearch& search) {
    if (search.flatpakSteam) {
        return Failure{
            "Steam установлен как Flatpak, а с ним лаунчер не может загружать моды: "
            "библиотека Steam в этом случае аварийно завершается. Установите Steam "
            "из пакетов вашего дистрибутива",
            ErrorKind::refused};
    }
    constexpr const char* name = "libsteam_api.so";
    const std::filesystem::path gameFolder = search.gameExecutable.parent_path();
    for (const std::filesystem::path& folder : {gameFolder, search.launcherFolder}) {
        std::filesystem::path library = folder / name;
        // An empty folder is skipped because the bare file name would be looked up in the current
        // directory.
        if (!folder.empty() && platform::regularFileExists(library)) {
            return library;
        }
    }
    return Failure{std::string(name) + " не найден: его нет ни в папке игры (" +
                       pathToUtf8(gameFolder) + "), ни в папке лаунчера (" +
                       pathToUtf8(search.launcherFolder) + ")",
                   ErrorKind::notFound};
}

}  // namespace velmora
