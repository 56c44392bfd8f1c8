#pragma once

// The platform half of the fake Discord: one listening endpoint serving one client at a time.

#include <memory>
#include <string>
#include <string_view>

namespace velmora::testsupport {

class DiscordListener {
  public:
    // Listens at `endpoint`; throws std::runtime_error when it cannot.
    static std::unique_ptr<DiscordListener> open(const std::string& endpoint);

    virtual ~DiscordListener() = default;

    // Waits for the next client; false once stopped.
    virtual bool accept() = 0;
    // Waits for bytes from the client; empty when it has gone or the listener is stopped.
    virtual std::string read() = 0;
    virtual bool write(std::string_view bytes) = 0;
    // Ends the connection with the current client.
    virtual void hangUp() = 0;
    // Ends every wait at once, now and later; safe from any thread.
    virtual void stop() = 0;
};

}  // namespace velmora::testsupport
