/*
 * Finds an embedded file by comparing the request path with each stored path, exactly and with
 * case.
 */
#include "shell/page_files.hpp"

namespace velmora::shell {

const PageFile* findPageFile(std::span<const PageFile> files, std::string_view path) {
    if (path.empty() || path == "/") {
        path = "/index.html";
    }
    // The empty path was replaced above, so front() has a character to read.
    if (path.front() != '/') {
        return nullptr;
    }
    path.remove_prefix(1);
    for (const PageFile& file : files) {
        if (file.path == path) {
            return &file;
        }
    }
    return nullptr;
}

}  // namespace velmora::shell
