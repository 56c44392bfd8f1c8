#pragma once

#include <string_view>

#include "core/result.hpp"

namespace velmora {

// Whether a link from the page may be handed to the system to open. Refused: text that is not
// a URI, no scheme, the schemes javascript, data, file and ftp, http(s) without a host, and any
// control character, shell metacharacter or invisible Unicode spacing. The failure says why,
// for the shell's log.
Status checkOpenableLink(std::string_view link);

}  // namespace velmora
