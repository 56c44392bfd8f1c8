#pragma once

#include <filesystem>

#include "core/result.hpp"

namespace velmora::platform {

// Folder links: junctions on Windows, set directly with DeviceIoControl(FSCTL_SET_REPARSE_POINT),
// symbolic links on Linux. No command interpreter is ever started, so no path can be read as a
// command. A relative target is taken from the current folder.

// Makes `link` a new folder that leads to the folder `target`. Fails with the system's text
// when `link` is taken or the link cannot be made, and then leaves nothing behind.
Status makeDirectoryLink(const std::filesystem::path& link, const std::filesystem::path& target);

// What stands at `link`, looked at without following a link there.
enum class LinkSlot {
    nothing,        // no entry of that name
    linkToTarget,   // a symbolic link or junction that leads to the folder `target`
    linkElsewhere,  // a symbolic link or junction that leads anywhere else, nowhere or in a loop
    folder,         // a real folder
    other,          // a file, or anything else
};
LinkSlot inspectLinkSlot(const std::filesystem::path& link, const std::filesystem::path& target);

// Puts a link to `target` in the place of the symbolic link or junction at `link`; what the old
// link led to is never touched. Linux makes the new link under a temporary name in the same
// folder and renames it over the old one, so the name never stands empty. Windows removes the
// link itself (only the link) and makes it anew. Fails with the system's text, and leaves no
// temporary link behind, when `link` is no link or the new one cannot be made.
Status replaceDirectoryLink(const std::filesystem::path& link, const std::filesystem::path& target);

}  // namespace velmora::platform
