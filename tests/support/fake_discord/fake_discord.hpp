#pragma once

// A stand-in for the local Discord client: it listens where the launcher looks (a named pipe on
// Windows, a Unix socket on Linux), records every frame it receives byte for byte, and answers
// the handshake with a READY dispatch and each command with an echo, unless told to stay
// silent, to hang up, or to start late. One client at a time, served by one thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora::testsupport {

struct FakeDiscordFrame {
    int connection = 0;  // 1 for the first client accepted, 2 for the next, ...
    std::int32_t opcode = 0;
    std::string payload;
    std::string bytes;  // the whole frame as it came, header included
};

struct FakeDiscordOptions {
    // Where to listen; empty for the first place the launcher looks.
    std::string endpoint;
    bool answerHandshake = true;
    bool answerCommands = true;
    // Hang up, without answering, once a connection has brought this many frames; 0 never.
    int hangUpAfterFrames = 0;
    // Characters added to every answer, for answers longer than the launcher reads at once.
    std::size_t answerPadding = 0;
    // Listen only after this long, as a Discord started after the launcher.
    std::chrono::milliseconds startDelay{0};
    // Called on the listener's thread.
    std::function<void(const FakeDiscordFrame&)> onFrame;
    std::function<void(int connection, bool opened)> onConnection;
};

class FakeDiscord {
  public:
    // Listens at once, or after the start delay. Throws when the endpoint cannot be had.
    explicit FakeDiscord(FakeDiscordOptions options = {});
    // Stops listening, hangs up on the client and removes the endpoint, as a Discord that quits.
    ~FakeDiscord();
    FakeDiscord(const FakeDiscord&) = delete;
    FakeDiscord& operator=(const FakeDiscord&) = delete;

    const std::string& endpoint() const;

    std::vector<FakeDiscordFrame> frames() const;
    int connections() const;
    int disconnects() const;  // connections that have ended, by either side

    // Wait until so many frames came, or connections ended; false when that did not happen
    // within `limit`.
    bool waitForFrames(std::size_t count,
                       std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    bool waitForDisconnects(int count,
                            std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace velmora::testsupport
