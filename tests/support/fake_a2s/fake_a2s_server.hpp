#pragma once

// A crowd of game servers answering A2S_INFO on loopback, one UDP port each, all served by one
// thread. Each port follows its own script, so a test can make a server silent, slow, forgetful
// of its challenge or plainly broken.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::testsupport {

// What a server tells about itself, laid out as a current DayZ server does.
struct FakeServerInfo {
    std::string name = "Velmora Test";
    std::string map = "chernarusplus";
    std::string folder = "dayz";
    std::string game = "DayZ";
    std::uint8_t players = 12;
    std::uint8_t maxPlayers = 60;
    std::uint16_t gamePort = 2302;
    std::string keywords = "battleye,no3rd,external,privHive,shard000,lqs0,etm3.000000,6:00";
    std::uint64_t gameId = 221100;
};

// How one port behaves. By default it hands out a challenge and answers the request that
// carries it with the info reply.
struct FakeA2SScript {
    FakeServerInfo info;
    bool silent = false;
    int ignoreFirst = 0;  // datagrams dropped before any is answered
    bool challenge = true;
    bool secondChallenge = false;  // the answered challenge draws another challenge
    std::chrono::milliseconds challengeDelay{0};
    std::chrono::milliseconds infoDelay{0};
    std::optional<std::string> challengeReply;  // exact bytes sent in place of the challenge
    std::optional<std::string> infoReply;       // exact bytes sent in place of the info reply
};

// The info reply that `info` describes.
std::string fakeInfoReply(const FakeServerInfo& info);

class FakeA2SServer {
  public:
    // Binds one port per script on `address`, which must be a loopback address: consecutive
    // ports from `firstPort`, or free ones chosen by the system when it is 0. Throws when an
    // address or port cannot be had.
    FakeA2SServer(const std::string& address, std::vector<FakeA2SScript> scripts,
                  std::uint16_t firstPort = 0);
    ~FakeA2SServer();
    FakeA2SServer(const FakeA2SServer&) = delete;
    FakeA2SServer& operator=(const FakeA2SServer&) = delete;

    const std::vector<std::uint16_t>& ports() const;

    // The challenge that the port with this index hands out.
    static std::string challengeFor(std::size_t index);

    // The first datagrams that the port with this index received, and how many there were.
    std::vector<std::string> requests(std::size_t index) const;
    std::size_t requestCount(std::size_t index) const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace velmora::testsupport
