#pragma once

// The local Discord client's IPC channel: a named pipe on Windows, a Unix socket on Linux.

#include <chrono>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace velmora::platform {

// One open connection to the Discord client. One thread writes and reads; any other thread may
// call close() meanwhile, which makes the write or read in progress, and every later one, fail
// at once.
class DiscordIpcConnection {
  public:
    virtual ~DiscordIpcConnection() = default;

    // Writes all of `bytes` as one write, waiting at most `limit` for the channel to take them.
    virtual Status write(std::string_view bytes, std::chrono::milliseconds limit) = 0;

    // Waits at most `limit` for bytes from Discord, then reads up to `buffer.size()` of them;
    // 0 bytes means that Discord closed its end. Fails with ErrorKind::timeout when nothing came
    // in time, at once when `limit` is 0 and nothing is waiting.
    virtual Result<std::size_t> read(std::span<char> buffer, std::chrono::milliseconds limit) = 0;

    // Ends the connection; Discord sees it closed. Safe from any thread, any number of times.
    virtual void close() = 0;
};

// Where the Discord client may listen, in the order they are tried. Windows:
// \\.\pipe\discord-ipc-0 alone. Linux: discord-ipc-0 to discord-ipc-9 in the first of
// $XDG_RUNTIME_DIR, $TMPDIR, $TMP, $TEMP that is set, else /tmp, first in that folder itself,
// then in the subfolders where sandboxed Discord clients (Flatpak, Snap, Vesktop) put them.
std::vector<std::string> discordIpcEndpoints();

// One attempt to connect to the first of discordIpcEndpoints() that accepts. Fails with
// ErrorKind::notFound while no channel can be had now (none exists, only stale ones, or every
// instance is busy), which is worth trying again shortly; any other failure is not.
Result<std::unique_ptr<DiscordIpcConnection>> connectDiscordIpc();

}  // namespace velmora::platform
