#include "community/a2s/query.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <asio/error.hpp>
#include <gtest/gtest.h>

#include "community/a2s/a2s_reply.hpp"
#include "fake_a2s_server.hpp"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using testsupport::FakeA2SScript;
using testsupport::FakeA2SServer;

const std::string infoHeader = "\xFF\xFF\xFF\xFF\x49\x11"s;

struct QueryCase {
    const char* what = "";
    FakeA2SScript script;
    int attempts = 1;
    // Long enough that no answer misses it on a busy machine; a case whose server drops
    // datagrams pays it once for each.
    std::chrono::milliseconds attemptTime = 2s;
    std::string error = {};  // empty when the server reads as online
    std::string name = "Velmora Test";
    std::int64_t players = 12;
    std::int64_t max = 60;
    std::size_t requests = 2;  // datagrams the server saw
};

std::string errorOf(const Result<A2SInfo>& result) {
    return result ? std::string() : result.error();
}

FakeA2SScript with(void (*change)(FakeA2SScript&)) {
    FakeA2SScript script;
    change(script);
    return script;
}

class QueryA2S : public ::testing::TestWithParam<QueryCase> {};

TEST_P(QueryA2S, AgainstScriptedServer) {
    const QueryCase& c = GetParam();
    FakeA2SServer server("127.0.0.1", {c.script});
    const Result<A2SInfo> result =
        queryA2SRetry("127.0.0.1", server.ports()[0], c.attempts, c.attemptTime);

    EXPECT_EQ(errorOf(result), c.error);
    if (result) {
        EXPECT_EQ(result->Name, c.name);
        EXPECT_EQ(result->Players, c.players);
        EXPECT_EQ(result->Max, c.max);
        EXPECT_GE(result->PingMs, 0);
    } else {
        EXPECT_EQ(result.failure().kind, ErrorKind::protocol);
    }
    EXPECT_EQ(server.requestCount(0), c.requests);
}

// What the exchange adds to reading a reply (A2SInfoReply reads every form of one): the
// challenge and its forms, a reply the server cuts short, the attempts.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueryA2S,
    ::testing::Values(QueryCase{.what = "challenge answered", .script = FakeA2SScript{}},
                      QueryCase{.what = "no challenge",
                                .script = with([](FakeA2SScript& s) { s.challenge = false; }),
                                .requests = 1},
                      QueryCase{.what = "nine byte challenge",
                                .script = with([](FakeA2SScript& s) {
                                    s.challengeReply =
                                        "\xFF\xFF\xFF\xFF\x41"s + FakeA2SServer::challengeFor(0);
                                })},
                      QueryCase{.what = "eight byte challenge",
                                .script = with([](FakeA2SScript& s) {
                                    s.challengeReply = "\xFF\xFF\xFF\xFF\x41\x5A\0\xFF"s;
                                }),
                                .error = std::string(unexpectedReplyText),
                                .requests = 1},
                      QueryCase{.what = "second challenge",
                                .script = with([](FakeA2SScript& s) { s.secondChallenge = true; }),
                                .error = std::string(unexpectedReplyText)},
                      QueryCase{.what = "six byte info reply",
                                .script = with([](FakeA2SScript& s) {
                                    s.challenge = false;
                                    s.infoReply = infoHeader;
                                }),
                                .error = std::string(shortReplyText),
                                .requests = 1},
                      QueryCase{.what = "fails twice then answers",
                                .script = with([](FakeA2SScript& s) { s.ignoreFirst = 2; }),
                                .attempts = 3,
                                .attemptTime = 1s,
                                .requests = 4}),
    [](const ::testing::TestParamInfo<QueryCase>& param) {
        std::string name = param.param.what;
        for (char& c : name) {
            if (c == ' ') {
                c = '_';
            }
        }
        return name;
    });

TEST(QueryA2SExchange, SendsTheRequestThenTheChallengeVerbatim) {
    FakeA2SServer server("127.0.0.1", {FakeA2SScript{}});
    ASSERT_EQ(errorOf(queryA2S("127.0.0.1", server.ports()[0], 1s)), "");
    const std::vector<std::string> requests = server.requests(0);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], a2sInfoRequest());
    EXPECT_EQ(requests[1], a2sInfoRequest(FakeA2SServer::challengeFor(0)));
}

// Runs the query and gives its result with the whole time it took, in whole milliseconds.
template <class Query>
std::pair<Result<A2SInfo>, std::int64_t> timed(Query query) {
    const auto start = std::chrono::steady_clock::now();
    Result<A2SInfo> result = query();
    const auto took = std::chrono::steady_clock::now() - start;
    return {std::move(result), std::chrono::duration_cast<std::chrono::milliseconds>(took).count()};
}

TEST(QueryA2SExchange, PingCountsFromTheLastSend) {
    // Bounded by what the server was told to do, not by how fast this machine is: the ping
    // takes at least the info delay, and leaves out at least the delays that came before the
    // last send, however long the whole exchange took.
    FakeA2SScript slowChallenge;
    slowChallenge.challengeDelay = 400ms;
    slowChallenge.infoDelay = 50ms;
    FakeA2SScript lateAnswer;
    lateAnswer.ignoreFirst = 2;
    lateAnswer.infoDelay = 50ms;
    FakeA2SServer server("127.0.0.1", {slowChallenge, lateAnswer});

    const auto [challenged, challengedTook] =
        timed([&] { return queryA2S("127.0.0.1", server.ports()[0], 1s); });
    ASSERT_EQ(errorOf(challenged), "");
    EXPECT_GE(challenged->PingMs, 50);
    EXPECT_LE(challenged->PingMs, challengedTook - 400);

    // Two attempts go unanswered first, each costing its whole 1 s deadline.
    const auto [third, thirdTook] =
        timed([&] { return queryA2SRetry("127.0.0.1", server.ports()[1], 3, 1s); });
    ASSERT_EQ(errorOf(third), "");
    EXPECT_GE(third->PingMs, 50);
    EXPECT_LE(third->PingMs, thirdTook - 2000);
}

TEST(QueryA2SExchange, OnlyTheServersOwnAddressAndPortAreHeard) {
    // Another port of the server's address answers first, with an info reply that would do.
    FakeA2SScript script;
    testsupport::FakeServerInfo impostor;
    impostor.name = "Impostor";
    script.impostorReply = testsupport::fakeInfoReply(impostor);
    FakeA2SServer server("127.0.0.1", {script});

    const Result<A2SInfo> result = queryA2S("127.0.0.1", server.ports()[0], 1s);
    ASSERT_EQ(errorOf(result), "");
    EXPECT_EQ(result->Name, "Velmora Test");
    EXPECT_EQ(server.requestCount(0), 2u);
}

TEST(QueryA2SExchange, AReplyTooLateForItsAttemptIsNotTakenByTheNext) {
    // The first challenge comes 2 s after the first request, while the second attempt (from
    // 1.2 s) waits for its own. Taken by the second attempt, it would be answered, and the
    // second attempt's own challenge would then be a second one and fail that attempt too.
    FakeA2SScript script;
    script.firstReplyDelay = 2000ms;
    script.challengeDelay = script.infoDelay = 600ms;
    FakeA2SServer server("127.0.0.1", {script});

    const Result<A2SInfo> result = queryA2SRetry("127.0.0.1", server.ports()[0], 3, 1200ms);
    ASSERT_EQ(errorOf(result), "");
    EXPECT_GE(result->PingMs, 600);
    // Two requests and the second attempt's answered challenge.
    EXPECT_EQ(server.requestCount(0), 3u);
}

TEST(QueryA2SExchange, SilentServerCostsEveryDeadline) {
    FakeA2SScript silent;
    silent.silent = true;
    FakeA2SServer server("127.0.0.1", {silent});

    const auto [result, took] =
        timed([&] { return queryA2SRetry("127.0.0.1", server.ports()[0], 3, 200ms); });

    EXPECT_EQ(errorOf(result), std::error_code(asio::error::timed_out).message());
    EXPECT_EQ(result.failure().kind, ErrorKind::timeout);
    EXPECT_EQ(server.requestCount(0), 3u);
    EXPECT_GE(took, 600);
    // A query that ignored its limit would wait the default 2 s per attempt.
    EXPECT_LT(took, 6000);
}

TEST(QueryA2SExchange, PortsThatDoNotExistAreRefusedBeforeSending) {
    for (std::int64_t port : {70000, -1}) {
        const Result<A2SInfo> result = queryA2SRetry("127.0.0.1", port, 2, 200ms);
        ASSERT_FALSE(result) << port;
        EXPECT_NE(result.error(), unexpectedReplyText) << port;
        EXPECT_EQ(result.failure().kind, ErrorKind::invalidInput) << port << ": " << result.error();
    }
}

TEST(QueryA2SExchange, APortNobodyListensOnIsRefusedWithThePlatformText) {
#ifdef _WIN32
    GTEST_SKIP() << "Wine delivers no port-unreachable for UDP, so there the query waits for its "
                    "deadline; Windows reports it as a reset, which is refused like Linux's";
#endif
    const std::uint16_t closedPort = testsupport::portNobodyListensOn();
    const Result<A2SInfo> result = queryA2SRetry("127.0.0.1", closedPort, 2, 2s);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), std::error_code(asio::error::connection_refused).message());
    EXPECT_EQ(result.failure().kind, ErrorKind::refused);
}

TEST(QueryA2SExchange, HostsByNameAndIPv6Address) {
    FakeA2SServer v4("127.0.0.1", {FakeA2SScript{}});
    EXPECT_EQ(errorOf(queryA2S("localhost", v4.ports()[0], 1s)), "");
#ifndef _WIN32
    // Linux takes the unspecified address for loopback; Windows refuses to send to it.
    EXPECT_EQ(errorOf(queryA2S("0.0.0.0", v4.ports()[0], 1s)), "");
#endif

    std::unique_ptr<FakeA2SServer> v6;
    try {
        v6 = std::make_unique<FakeA2SServer>("::1", std::vector<FakeA2SScript>{FakeA2SScript{}});
    } catch (const std::exception& failure) {
        GTEST_SKIP() << "no IPv6 loopback here: " << failure.what();
    }
    const Result<A2SInfo> result = queryA2S("::1", v6->ports()[0], 1s);
    ASSERT_EQ(errorOf(result), "");
    EXPECT_EQ(result->Name, "Velmora Test");
}

}  // namespace
}  // namespace velmora
