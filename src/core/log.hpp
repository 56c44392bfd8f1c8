#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

// The launcher's diagnostic log, for community admins and bug reports; the player never sees
// it. One line per event, on the standard error stream unless a sink is set, and also in the
// log file once one is attached (app/log_file.hpp).
//
// Callers choose what they log: never a secret (the report token, the report's body, the
// account's avatar), only what an admin needs to tell what happened.

enum class LogLevel { info, error };

std::string_view logLevelName(LogLevel level);

// Logs at the info level.
void logLine(std::string_view line);
void logLine(LogLevel level, std::string_view line);

// A line as the log keeps it: valid UTF-8, every control character (line ends, escapes, U+2028
// and U+2029 included) written as \xNN or \uNNNN so that outside text (server names, paths)
// can never start a line of its own, and cut after `logLineLimit` bytes with a note of how
// long it was.
std::string loggedText(std::string_view line);

inline constexpr std::size_t logLineLimit = 4096;

using LogSink = std::function<void(std::string_view line)>;

// Sends every later line to `sink` (an empty one restores the standard error stream) and
// returns the sink it replaces.
LogSink replaceLogSink(LogSink sink);

// Where every line goes besides the sink or the standard error stream: the log file. It gets
// the line already made safe by loggedText, and is called with the log's lock held, so lines
// never interleave. Returns the copy it replaces.
using LogCopy = std::function<void(LogLevel level, std::string_view line)>;
LogCopy replaceLogCopy(LogCopy copy);

}  // namespace velmora
