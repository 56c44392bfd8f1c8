/*
 * Looks for the opener first and starts it only when found; a failure of either step goes to the
 * caller.
 */
#include "platform/folder_opener.hpp"

#include "platform/start_process.hpp"

namespace velmora::platform {

Status openFolder(const std::filesystem::path& folder) {
    Result<FolderOpener> opener = folderOpener(folder);
    if (!opener) {
        return opener.failure();
    }
    return startDetached(opener->program, folder, opener->arguments);
}

}  // namespace velmora::platform
