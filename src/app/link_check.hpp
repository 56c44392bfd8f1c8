#pragma once

#include <string_view>

#include "core/result.hpp"

namespace velmora {

// Whether a link from the page may be handed to the system to open. Only a web page is: an
// https address with a host and without user information. Refused besides: text that is not a
// URI, any other scheme (javascript, data, file, ftp, a drive letter read as a scheme, smb,
// shell, ms-msdt, steam, ssh...), and any control character, shell metacharacter, invisible
// Unicode spacing, malformed percent escape or invalid UTF-8. The failure says why, for the
// shell's log.
Status checkOpenableLink(std::string_view link);

}  // namespace velmora
