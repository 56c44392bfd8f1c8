#pragma once

// A crowd of game servers answering A2S_INFO and A2S_RULES on loopback, one UDP port each, all
// served by one thread. Each port follows its own script, so a test can make a server silent,
// slow, forgetful of its challenge or plainly broken.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
    bool passworded = false;
};

// One entry of the mod list in a server's rules.
struct FakeMod {
    std::uint64_t id = 0;  // 0: a mod that is not on the Workshop
    std::string name;
    // How many bytes the id is written in; 0: four, or eight for an id beyond 32 bits.
    std::uint8_t idBytes = 0;
    bool dlcEntry = false;  // version 1: the entry stands for a DLC (bit 4 of its length byte)
    std::uint32_t hash = 0x5EED0001;
};

// What a server's rules say, laid out as DayZ lays them out: the binary mod list escaped, cut
// into chunks of `chunkSize` escaped bytes, each the value of a rule whose key is its index from 1
// and the chunk count, then the plain rules.
struct FakeServerRules {
    std::uint8_t version = 2;
    std::uint16_t dlcFlags = 0;
    std::vector<FakeMod> mods;
    std::vector<std::string> signatures{"dayz"};
    std::string description;  // version 2 only
    std::size_t chunkSize = 124;
    std::vector<std::pair<std::string, std::string>> plainRules{
        {"allowedBuild", "0"},      {"dedicated", "1"},  {"island", "chernarusplus"},
        {"language", "65545"},      {"platform", "win"}, {"requiredBuild", "0"},
        {"requiredVersion", "127"}, {"timeLeft", "15"}};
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
    // The reply to the first datagram waits this long in place of its scripted delay.
    std::optional<std::chrono::milliseconds> firstReplyDelay;
    // Bytes that another port of the same address sends to the asker ahead of every reply.
    std::optional<std::string> impostorReply;

    // The rules reply: the one `rules` describes, or exactly these bytes.
    FakeServerRules rules;
    std::optional<std::string> rulesReply;
    // 0: the reply goes in one datagram. Else it is split into pieces of this many of its bytes,
    // with the size field in their header or without it, marked compressed if so scripted, and
    // sent in the order of `rulesPieceOrder` (piece numbers; a number may repeat or be left out)
    // when it is given.
    std::size_t rulesPieceSize = 0;
    bool rulesSizeField = true;
    bool rulesCompressed = false;
    std::optional<std::vector<std::size_t>> rulesPieceOrder;
};

// The info reply that `info` describes.
std::string fakeInfoReply(const FakeServerInfo& info);

// The binary mod list that `rules` describes, before its escaping.
std::string fakeModListMessage(const FakeServerRules& rules);

// The message with 01, 00 and FF written as 01 01, 01 02 and 01 03.
std::string escapeFakeModList(std::string_view message);

// The whole rules reply that `rules` describes, as one datagram would carry it.
std::string fakeRulesReply(const FakeServerRules& rules);

// A reply split into pieces of `pieceSize` of its bytes, each with the split header.
std::vector<std::string> splitFakeReply(std::string_view reply, std::size_t pieceSize,
                                        bool sizeField, bool compressed = false,
                                        std::uint32_t id = 0x0000BEEF);

// A port of 127.0.0.1 where a fake server listened a moment ago and nobody listens now.
std::uint16_t portNobodyListensOn();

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
    // When those first datagrams arrived, in the same order.
    std::vector<std::chrono::steady_clock::time_point> arrivals(std::size_t index) const;
    std::size_t requestCount(std::size_t index) const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace velmora::testsupport
