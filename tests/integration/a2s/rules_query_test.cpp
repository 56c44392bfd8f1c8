/*
 * Runs the rules query against scripted UDP servers on loopback and checks the mod list, DLC names
 * and description it returns, or the error text and kind it fails with. A test fills in one script
 * per case, starts a single fake server with a port for each script, and queries ports()[i] for
 * script i. The server also records the datagrams it received, which shows how many attempts were
 * made and whether the challenge was answered.
 */
#include "community/a2s/rules_query.hpp"

#include <chrono>
#include <memory>
#include <numeric>
#include <string>
#include <system_error>
#include <vector>

#include <asio/error.hpp>
#include <gtest/gtest.h>

#include "community/a2s/a2s_reply.hpp"
#include "community/a2s/rules_reply.hpp"
#include "community/a2s/server_mod_list.hpp"
#include "fake_a2s_server.hpp"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using testsupport::FakeA2SScript;
using testsupport::FakeA2SServer;
using testsupport::FakeMod;

// Gives an empty string for success, so comparing it with "" prints the query's own error text
// when a test fails.
std::string errorOf(const Result<ServerRules>& result) {
    return result ? std::string() : result.error();
}

// Keeps the order of the reply, so comparing with moddedIds also checks that the mods were not
// reordered.
std::vector<std::string> idsOf(const ServerRules& rules) {
    std::vector<std::string> ids;
    for (const ModInfo& mod : rules.Mods) {
        ids.push_back(mod.ID);
    }
    return ids;
}

// A modded server's list: ids of every width, a duplicate, a mod off the Workshop.
FakeA2SScript moddedServer() {
    FakeA2SScript script;
    // This flag is what the tests expect to read back as the DLC name Frostline.
    script.rules.dlcFlags = 0x2;
    script.rules.description = "Сервер с модами";
    // The last id is above the signed 64-bit range, so it comes back right only if ids are kept
    // unsigned. The mod with id 0 stays in the list, but with an empty id.
    script.rules.mods = {{.id = 1559212036, .name = "CF"},
                         {.id = 0x42, .name = "One byte", .idBytes = 1},
                         {.id = 0x0102030405ULL, .name = "Five bytes", .idBytes = 5},
                         {.id = 0xFEDCBA9876543210ULL, .name = "Eight bytes"},
                         {.id = 1559212036, .name = "CF twice"},
                         {.id = 0, .name = "Community pack"}};
    return script;
}

// Rounds up, so a shorter last piece counts too: 130 bytes in pieces of 40 give (130 + 39) / 40 =
// 4. Set rulesPieceSize and the rules before calling this, as both decide the result.
std::size_t piecesOf(const FakeA2SScript& script) {
    const std::size_t size = testsupport::fakeRulesReply(script.rules).size();
    return (size + script.rulesPieceSize - 1) / script.rulesPieceSize;
}

// What moddedServer() must read as, in decimal: 0x42 is 66 and 0x0102030405 is 4328719365. Six
// mods become five ids because the second 1559212036 is dropped, and the empty id stands for the
// mod with id 0.
const std::vector<std::string> moddedIds{"1559212036", "66", "4328719365", "18364758544493064720",
                                         ""};

TEST(GetServerRules, ReadsTheModListWholeOrSplitInAnyOrder) {
    struct Case {
        const char* what;
        void (*change)(FakeA2SScript&);
    };
    const Case cases[] = {
        {"one datagram", [](FakeA2SScript&) {}},
        {"no challenge", [](FakeA2SScript& s) { s.challenge = false; }},
        {"split with the size field", [](FakeA2SScript& s) { s.rulesPieceSize = 40; }},
        {"split without the size field",
         [](FakeA2SScript& s) {
             s.rulesPieceSize = 40;
             s.rulesSizeField = false;
         }},
        {"split, last piece first and one piece twice",
         [](FakeA2SScript& s) {
             s.rulesPieceSize = 60;
             // For four pieces the reversed iota gives 3, 2, 1, 0, and the insertion makes it 3,
             // 2, 2, 1, 0. The reader must therefore place pieces by their number and not count a
             // repeated one as new. At least two pieces are needed for order[1] to exist.
             std::vector<std::size_t> order(piecesOf(s));
             std::iota(order.rbegin(), order.rend(), 0);
             const std::size_t twice = order[1];
             order.insert(order.begin() + 1, twice);
             s.rulesPieceOrder = order;
         }},
        {"chunks of one byte, so that every escape pair crosses a chunk boundary",
         [](FakeA2SScript& s) { s.rules.chunkSize = 1; }},
    };
    std::vector<FakeA2SScript> scripts;
    for (const Case& c : cases) {
        scripts.push_back(moddedServer());
        c.change(scripts.back());
    }
    FakeA2SServer server("127.0.0.1", scripts);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // A single attempt, so a form that is read wrongly cannot be hidden by a retry.
        const Result<ServerRules> rules = getServerRules("127.0.0.1", server.ports()[i], {1, 2s});
        ASSERT_EQ(errorOf(rules), "") << cases[i].what;
        EXPECT_EQ(idsOf(*rules), moddedIds) << cases[i].what;
        EXPECT_EQ(rules->Mods.back().Name, "Community pack") << cases[i].what;
        EXPECT_EQ(rules->DLC, std::vector<std::string>{"Frostline"}) << cases[i].what;
        EXPECT_EQ(rules->Description, "Сервер с модами") << cases[i].what;
    }
}

TEST(GetServerRules, SendsTheRequestThenTheChallengeVerbatim) {
    FakeA2SServer server("127.0.0.1", {FakeA2SScript{}});
    ASSERT_EQ(errorOf(getServerRules("127.0.0.1", server.ports()[0], {1, 1s})), "");
    const std::vector<std::string> requests = server.requests(0);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], a2sRulesRequest());
    EXPECT_EQ(requests[1], a2sRulesRequest(FakeA2SServer::challengeFor(0)));
}

TEST(GetServerRules, AVersionOneListWithADlcEntryInADatagramLargerThanFourKiB) {
    FakeA2SScript script;
    script.rules.version = 1;
    // The DLC entry comes first in the list but must end up in DLC, not in Mods. That is why 201
    // entries give 200 mods and Mods[0] is 2000000001.
    script.rules.mods.push_back({.id = 1151700, .name = "Livonia", .dlcEntry = true});
    for (std::uint64_t i = 1; i <= 200; ++i) {
        script.rules.mods.push_back(
            {.id = 2000000000 + i, .name = "Mod number " + std::to_string(i)});
    }
    // Guards the test's premise: with a reply of 4096 bytes or fewer, a reader with a 4 KiB buffer
    // would pass as well.
    ASSERT_GT(testsupport::fakeRulesReply(script.rules).size(), 4096u);
    FakeA2SServer server("127.0.0.1", {script});

    const Result<ServerRules> rules = getServerRules("127.0.0.1", server.ports()[0], {1, 2s});
    ASSERT_EQ(errorOf(rules), "");
    ASSERT_EQ(rules->Mods.size(), 200u);
    EXPECT_EQ(rules->Mods[0].ID, "2000000001");
    EXPECT_EQ(rules->Mods[199].Name, "Mod number 200");
    EXPECT_EQ(rules->DLC, std::vector<std::string>{"Livonia"});
}

TEST(GetServerRules, RefusalsAreFailedCallsWithTheirTexts) {
    struct Case {
        const char* what;
        void (*change)(FakeA2SScript&);
        std::string error;
        // Two datagrams in each case: the request and the answer to the challenge. The refusal
        // comes from what the server sends after that.
        std::size_t requests;
    };
    const Case cases[] = {
        {"a compressed reply",
         [](FakeA2SScript& s) {
             // Compression is marked in the header of split packets, so the reply has to be split
             // for the flag to be seen.
             s.rulesPieceSize = 50;
             s.rulesCompressed = true;
         },
         std::string(compressedReplyText), 2},
        {"a second challenge", [](FakeA2SScript& s) { s.secondChallenge = true; },
         std::string(unexpectedReplyText), 2},
        {"an info reply in place of the rules",
         [](FakeA2SScript& s) { s.rulesReply = testsupport::fakeInfoReply(s.info); },
         std::string(unexpectedReplyText), 2},
        {"a list of rules cut short",
         [](FakeA2SScript& s) {
             // Starts from a well-formed reply and removes its last three bytes, so the cut falls
             // inside the list of rules and the header stays intact.
             s.rulesReply = testsupport::fakeRulesReply(s.rules);
             s.rulesReply->resize(s.rulesReply->size() - 3);
         },
         std::string(shortReplyText), 2},
        {"rules without a mod list",
         [](FakeA2SScript& s) { s.rulesReply = "\xFF\xFF\xFF\xFF\x45\x01\x00island\0enoch\0"s; },
         std::string(noModListText), 2},
        {"a signature longer than the message",
         [](FakeA2SScript& s) {
             // The length is changed before escaping, since escaping can move bytes and the offset
             // from the end would no longer hold. 0x7F announces 127 bytes of signature where 5
             // bytes are left in the message.
             std::string message = testsupport::fakeModListMessage(s.rules);
             message[message.size() - 6] = '\x7F';  // the signature's length
             s.rulesReply = "\xFF\xFF\xFF\xFF\x45\x01\x00\x01\x01\0"s +
                            testsupport::escapeFakeModList(message) + '\0';
         },
         std::string(damagedModListText) + ": сообщение обрывается в поле «подпись»", 2},
    };
    std::vector<FakeA2SScript> scripts;
    for (const Case& c : cases) {
        scripts.emplace_back();
        // Set before the change is applied, because some changes build their reply from s.rules
        // and need the mod to be there.
        scripts.back().rules.mods = {{.id = 1559212036, .name = "CF"}};
        c.change(scripts.back());
    }
    FakeA2SServer server("127.0.0.1", scripts);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Result<ServerRules> rules = getServerRules("127.0.0.1", server.ports()[i], {1, 2s});
        EXPECT_EQ(errorOf(rules), cases[i].error) << cases[i].what;
        // failure() is read only on a failed result; an unexpected success has already been
        // reported by the comparison above.
        if (!rules) {
            EXPECT_EQ(rules.failure().kind, ErrorKind::protocol) << cases[i].what;
        }
        EXPECT_EQ(server.requestCount(i), cases[i].requests) << cases[i].what;
    }
}

TEST(GetServerRules, TriesAgainAsOftenAsTheServerQueryDoes) {
    FakeA2SScript lateAnswer = moddedServer();
    lateAnswer.ignoreFirst = 2;
    FakeA2SScript silent;
    silent.silent = true;
    // A piece that never comes keeps the reply from ever being whole.
    FakeA2SScript pieceLost = moddedServer();
    pieceLost.rulesPieceSize = 40;
    // Lists the piece numbers in order and leaves out number 2, so the list must split into at
    // least three pieces. The others arrive on each attempt, which then has to run out of time
    // waiting.
    std::vector<std::size_t> allButOne(piecesOf(pieceLost));
    std::iota(allButOne.begin(), allButOne.end(), 0);
    allButOne.erase(allButOne.begin() + 2);
    pieceLost.rulesPieceOrder = allButOne;
    FakeA2SServer server("127.0.0.1", {lateAnswer, silent, pieceLost});

    const Result<ServerRules> third = getServerRules("127.0.0.1", server.ports()[0], {3, 300ms});
    ASSERT_EQ(errorOf(third), "");
    EXPECT_EQ(idsOf(*third), moddedIds);
    // Two ignored requests, then the third attempt's request and its challenge answer: 2 + 2 = 4.
    EXPECT_EQ(server.requestCount(0), 4u);

    const std::string timedOut = std::error_code(asio::error::timed_out).message();
    for (std::size_t index : {1u, 2u}) {
        const auto start = std::chrono::steady_clock::now();
        const Result<ServerRules> rules =
            getServerRules("127.0.0.1", server.ports()[index], {3, 200ms});
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(errorOf(rules), timedOut) << index;
        EXPECT_EQ(rules.failure().kind, ErrorKind::timeout) << index;
        // Three attempts of 200 ms each must be waited out in full, 600 ms together.
        EXPECT_GE(took, 600ms) << index;
        // A query that ignored its limit would wait the default 2 s per read.
        EXPECT_LT(took, 6s) << index;
    }
    EXPECT_EQ(server.requestCount(1), 3u);
    // The challenge is answered on each attempt before the missing piece stalls it, so three
    // attempts send 3 * 2 = 6 datagrams. The silent server sends no challenge and sees just the 3
    // requests.
    EXPECT_EQ(server.requestCount(2), 6u);
}

TEST(GetServerRules, PortsThatDoNotExistOrWhereNobodyListens) {
    // The port is passed as a 64-bit number so that such values reach the range check. Narrowed to
    // 16 bits first, 70000 would turn into the valid port 4464.
    for (std::int64_t port : {70000, -1}) {
        const Result<ServerRules> rules = getServerRules("127.0.0.1", port, {2, 200ms});
        ASSERT_FALSE(rules) << port;
        EXPECT_EQ(rules.failure().kind, ErrorKind::invalidInput) << port << ": " << rules.error();
    }
#ifdef _WIN32
    GTEST_SKIP() << "Wine delivers no port-unreachable for UDP, so there the query waits for its "
                    "deadline; Windows reports it as a reset, which is refused like Linux's";
#endif
    // The limit is far longer than a refusal takes on loopback. A query that missed the refusal
    // would end with a timeout and fail the checks on text and kind.
    const Result<ServerRules> rules =
        getServerRules("127.0.0.1", testsupport::portNobodyListensOn(), {2, 2s});
    ASSERT_FALSE(rules);
    EXPECT_EQ(rules.error(), std::error_code(asio::error::connection_refused).message());
    EXPECT_EQ(rules.failure().kind, ErrorKind::refused);
}

TEST(GetServerRules, HostsByNameAndIPv6Address) {
    FakeA2SServer v4("127.0.0.1", {moddedServer()});
    EXPECT_EQ(errorOf(getServerRules("localhost", v4.ports()[0], {1, 1s})), "");

    // Held by pointer because construction throws where IPv6 loopback is absent, while the server
    // has to outlive the try block.
    std::unique_ptr<FakeA2SServer> v6;
    try {
        v6 = std::make_unique<FakeA2SServer>("::1", std::vector<FakeA2SScript>{moddedServer()});
    } catch (const std::exception& failure) {
        GTEST_SKIP() << "no IPv6 loopback here: " << failure.what();
    }
    const Result<ServerRules> rules = getServerRules("::1", v6->ports()[0], {1, 1s});
    ASSERT_EQ(errorOf(rules), "");
    EXPECT_EQ(idsOf(*rules), moddedIds);
}

}  // namespace
}  // namespace velmora
