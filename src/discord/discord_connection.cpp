/*
 * Sends presence updates to the local Discord client over a channel that is reused between
 * requests. discordSet builds its frame, takes the open channel or logs in for a new one, and
 * gives the channel up when the exchange fails. requestMutex_ puts requests in line, while
 * stateMutex_ guards the channel pointer and the connected flag, so close() can step in at any
 * time. Where both are held, requestMutex_ is taken first.
 */
#include "discord/discord_connection.hpp"

#include <array>
#include <thread>
#include <utility>

#include "discord/ipc_frame.hpp"
#include "discord/nonce.hpp"
#include "discord/presence_payloads.hpp"
#include "platform/current_process.hpp"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t replyReadSize = 512;
// Replies are never looked at. What came beyond the one read is dropped without waiting, so
// that replies longer than it cannot pile up in the channel over an evening; bounded, so that
// a Discord that keeps sending cannot hold the request.
constexpr std::size_t discardLimit = 64 * 1024;

}  // namespace

DiscordConnection::DiscordConnection(DiscordSettings settings, DiscordTimings timings)
    : settings_(std::move(settings)), timings_(timings), pid_(platform::currentProcessId()) {}

void DiscordConnection::discordSet(const DiscordPresence& presence) {
    std::lock_guard oneAtATime(requestMutex_);
    // Nonce and frame are made before the channel is touched, so a failure here opens no
    // connection and leaves a standing one alone.
    Result<std::string> nonce = freshNonce();
    if (!nonce) {
        return;
    }
    Result<std::string> command =
        encodeFrame(commandOpcode, setActivityPayload(presence, settings_, pid_, *nonce));
    if (!command) {
        return;
    }
    std::shared_ptr<Channel> channel = connected();
    if (!channel) {
        channel = logIn();
    }
    if (channel && !exchange(*channel, *command)) {
        // The frame is not sent again on a new channel; the next request finds no connection and
        // logs in.
        drop(channel);
    }
}

void DiscordConnection::close() {
    std::shared_ptr<Channel> closing;
    {
        std::lock_guard state(stateMutex_);
        // The pointer is taken out under the lock but closed after it is released. A request in
        // progress holds its own shared_ptr, so the channel object outlives this call.
        closing = std::exchange(channel_, nullptr);
        discordConnected = false;
    }
    if (closing) {
        closing->close();
    }
}

std::shared_ptr<DiscordConnection::Channel> DiscordConnection::connected() {
    std::lock_guard state(stateMutex_);
    return discordConnected ? channel_ : nullptr;
}

std::shared_ptr<DiscordConnection::Channel> DiscordConnection::logIn() {
    Result<std::string> handshake =
        encodeFrame(handshakeOpcode, handshakePayload(settings_.discordAppID));
    if (!handshake) {
        return nullptr;
    }
    std::shared_ptr<Channel> channel = openWithinBudget();
    if (!channel) {
        return nullptr;
    }
    {
        std::lock_guard state(stateMutex_);
        // Published before the handshake, with discordConnected still false, so that close() can
        // reach it during the wait.
        channel_ = channel;
    }
    if (!exchange(*channel, *handshake)) {
        drop(channel);
        return nullptr;
    }
    std::lock_guard state(stateMutex_);
    // close() has then taken the channel and closed it, so nothing is dropped here. Setting the
    // flag regardless would mark a connection that is gone.
    if (channel_ != channel) {
        return nullptr;  // closed while logging in
    }
    discordConnected = true;
    return channel;
}

std::shared_ptr<DiscordConnection::Channel> DiscordConnection::openWithinBudget() const {
    const Clock::time_point deadline = Clock::now() + timings_.openBudget;
    for (;;) {
        Result<std::unique_ptr<Channel>> opened = platform::connectDiscordIpc();
        if (opened) {
            return std::move(*opened);
        }
        // Only notFound is worth another try; other failures end the attempt at once. A wait that
        // would run past the deadline is not begun: with the defaults, no new wait starts later
        // than 1900 ms in.
        if (opened.failure().kind != ErrorKind::notFound ||
            Clock::now() + timings_.openRetryEvery > deadline) {
            return nullptr;
        }
        std::this_thread::sleep_for(timings_.openRetryEvery);
    }
}

bool DiscordConnection::exchange(Channel& channel, std::string_view frame) const {
    // The limit applies to the write and to the read separately, so with the defaults one exchange
    // can wait about twice 5000 ms.
    if (!channel.write(frame, timings_.replyLimit)) {
        return false;
    }
    std::array<char, replyReadSize> reply;
    Result<std::size_t> read = channel.read(reply, timings_.replyLimit);
    if (!read) {
        // Any other failed read is ignored, as Discord's replies are; the next write tells
        // whether the connection still stands.
        return read.failure().kind != ErrorKind::timeout;
    }
    std::array<char, 4096> rest;
    // The first read is not counted: sixteen full reads of 4096 bytes reach the limit of 65536. A
    // failed or empty read ends the loop without failing the exchange.
    for (std::size_t discarded = 0, got = *read; got > 0 && discarded < discardLimit;
         discarded += got) {
        Result<std::size_t> more = channel.read(rest, std::chrono::milliseconds(0));
        got = more ? *more : 0;
    }
    return true;
}

void DiscordConnection::drop(const std::shared_ptr<Channel>& channel) {
    {
        std::lock_guard state(stateMutex_);
        // close() may have cleared the field meanwhile, so it is reset only if it still holds this
        // channel. The channel itself is closed either way, outside the lock.
        if (channel_ == channel) {
            channel_ = nullptr;
            discordConnected = false;
        }
    }
    channel->close();
}

}  // namespace velmora
