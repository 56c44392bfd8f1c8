#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "core/records.hpp"
#include "discord/discord_settings.hpp"
#include "platform/discord_ipc.hpp"

namespace velmora {

struct DiscordTimings {
    // How long a request keeps trying to open the channel while it is missing or busy, and how
    // often it tries.
    std::chrono::milliseconds openBudget{2000};
    std::chrono::milliseconds openRetryEvery{100};
    // How long a frame may wait for the channel to take it, and the read after it for Discord's
    // reply. A Discord that accepts and never answers costs each request this much, and the
    // connection: no request waits on it for ever, so page calls cannot pile up behind it.
    std::chrono::milliseconds replyLimit{5000};
};

// The connection to the local Discord client, one per process: opened by the first request,
// kept open between requests, closed by close(), by a failed send or a Discord that does not
// answer in time.
class DiscordConnection {
  public:
    explicit DiscordConnection(DiscordSettings settings, DiscordTimings timings = {});

    // Shows `presence` in Discord, logging in first when not connected. Requests run one at a
    // time. Never fails: when Discord cannot be reached the presence is dropped, and the next
    // request tries again.
    void discordSet(const DiscordPresence& presence);

    // Closes the connection if it is open, without waiting for a request in progress: its
    // pending write or read ends at once, and the request ends with the connection closed.
    void close();

  private:
    using Channel = platform::DiscordIpcConnection;

    std::shared_ptr<Channel> connected();
    std::shared_ptr<Channel> logIn();
    std::shared_ptr<Channel> openWithinBudget() const;
    // Writes one frame and reads once; false when the connection is to be given up.
    bool exchange(Channel& channel, std::string_view frame) const;
    void drop(const std::shared_ptr<Channel>& channel);

    const DiscordSettings settings_;
    const DiscordTimings timings_;
    const std::int64_t pid_;

    // Held for a whole request, waits included, so that two requests never log in twice nor
    // interleave their frames.
    std::mutex requestMutex_;
    // Held only to read or change the two fields below, never while waiting for the channel or
    // for Discord, so close() never waits for a request.
    std::mutex stateMutex_;
    bool discordConnected = false;
    // Also present while a request logs in, so that close() can end its handshake too.
    std::shared_ptr<Channel> channel_;
};

}  // namespace velmora
