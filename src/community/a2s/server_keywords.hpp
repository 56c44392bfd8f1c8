#pragma once

// The keywords field of a DayZ server's info reply: comma-separated tags in which the server
// tells its login queue ("lqs3"), its time of day ("6:05" or "18:40"), that it allows only the
// first-person view ("no3rd") and that it runs BattlEye ("battleye"). The server cuts the field
// at 128 bytes wherever that falls, so its last tag may be a piece of one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// The field's room on a DayZ server, its terminating 00 byte included.
inline constexpr std::size_t keywordFieldSize = 128;

struct ServerKeywords {
    std::int64_t queue = 0;  // players waiting to log in; 0 when the field names none
    std::string timeOfDay;   // "HH:MM", or empty when the field names none
    bool firstPersonOnly = false;
    bool battlEye = false;
};

// Reads the tags; an unknown, empty or malformed tag is passed over. Of two tags that say the
// same thing the first counts. `mayBeCut` says the field may end inside its last tag (it
// filled its room, or the reply ended before its 00 byte): a queue in that tag is then not
// believed, since "lqs1" may be what is left of "lqs12"; the other tags cannot be cut into
// another valid one.
ServerKeywords readServerKeywords(std::string_view field, bool mayBeCut);

}  // namespace velmora
