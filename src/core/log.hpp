#pragma once

#include <functional>
#include <string_view>

namespace velmora {

// The launcher's diagnostic log, for community admins and bug reports; the player never sees
// it. One line per event, on the standard error stream unless a sink is set.
void logLine(std::string_view line);

using LogSink = std::function<void(std::string_view line)>;

// Sends every later line to `sink` (an empty one restores the standard error stream) and
// returns the sink it replaces.
LogSink replaceLogSink(LogSink sink);

}  // namespace velmora
