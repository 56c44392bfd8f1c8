#include "discord/discord_connection.hpp"

#include <future>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "discord/ipc_frame.hpp"
#include "discord/presence_payloads.hpp"
#include "fake_discord.hpp"
#include "isolated_discord_folder.hpp"
#include "platform/current_process.hpp"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const DiscordSettings settings{"1234567890123456789", "https://127.0.0.1:9/discord",
                               "https://127.0.0.1:9"};

// Open budget, retry period, reply limit: short waits where a test waits for them on purpose;
// a reply limit long enough that a test which passes never meets it by chance.
constexpr DiscordTimings quick{300ms, 50ms, 60s};

testsupport::FakeDiscordOptions answering(bool handshake, bool commands) {
    testsupport::FakeDiscordOptions options;
    options.answerHandshake = handshake;
    options.answerCommands = commands;
    return options;
}

DiscordPresence presence(std::string details) {
    return {std::move(details), "Chernarus", "chernarus", "Chernarus+", "", "", 1700000000};
}

nlohmann::json parsed(const testsupport::FakeDiscordFrame& frame) {
    return nlohmann::json::parse(frame.payload);
}

// A request that must end on its own: false when it is still running after a wait far longer
// than it needs.
bool finishes(std::future<void>& request) {
    return request.wait_for(30s) == std::future_status::ready;
}

// Two requests made at the same moment, as two page calls: true when both have ended.
bool twoRequestsAtOnceFinish(DiscordConnection& connection) {
    std::future<void> first =
        std::async(std::launch::async, [&] { connection.discordSet(presence("a")); });
    std::future<void> second =
        std::async(std::launch::async, [&] { connection.discordSet(presence("b")); });
    bool firstEnded = finishes(first);
    return finishes(second) && firstEnded;
}

class DiscordConnectionTest : public ::testing::Test {
  protected:
    testsupport::IsolatedDiscordFolder folder;
};

TEST_F(DiscordConnectionTest, LogsInOnceThenSendsEachActivity) {
    testsupport::FakeDiscord discord;
    DiscordConnection connection(settings, quick);
    connection.discordSet(presence("Первый"));
    connection.discordSet(presence("Второй"));

    ASSERT_TRUE(discord.waitForFrames(3));
    std::vector<testsupport::FakeDiscordFrame> frames = discord.frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].bytes,
              *encodeFrame(handshakeOpcode, handshakePayload(settings.discordAppID)));
    std::set<std::string> nonces;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].connection, 1);
        EXPECT_EQ(frames[i].bytes, *encodeFrame(commandOpcode, frames[i].payload));
        nlohmann::json command = parsed(frames[i]);
        EXPECT_EQ(command["cmd"], "SET_ACTIVITY");
        EXPECT_EQ(command["args"]["pid"], platform::currentProcessId());
        EXPECT_EQ(command["args"]["activity"]["details"], i == 1 ? "Первый" : "Второй");
        EXPECT_EQ(command["args"]["activity"]["timestamps"]["start"], 1700000000000);
        nonces.insert(command["nonce"].get<std::string>());
    }
    EXPECT_EQ(nonces.size(), 2u) << "every command draws its own nonce";
    EXPECT_EQ(discord.connections(), 1);
}

TEST_F(DiscordConnectionTest, WithoutDiscordRequestsWaitTheirTurnAndNeitherFails) {
    DiscordConnection connection(settings, quick);
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(twoRequestsAtOnceFinish(connection));
    // Each spends its own open budget, one after the other.
    EXPECT_GE(Clock::now() - start, 2 * (quick.openBudget - quick.openRetryEvery));
}

TEST_F(DiscordConnectionTest, FindsADiscordStartedAfterTheLauncher) {
    DiscordConnection connection(settings, quick);
    connection.discordSet(presence("никого"));
    {
        // Started before the next request: that request connects.
        testsupport::FakeDiscord discord;
        connection.discordSet(presence("потом"));
        ASSERT_TRUE(discord.waitForFrames(2));
        EXPECT_EQ(parsed(discord.frames()[1])["args"]["activity"]["details"], "потом");
    }
    connection.close();
    // Started while a request is still trying to open the channel: that same request connects.
    DiscordConnection patient(settings, {20s, 50ms, 60s});
    testsupport::FakeDiscordOptions late;
    late.startDelay = 200ms;
    testsupport::FakeDiscord discord(late);
    patient.discordSet(presence("сразу"));
    ASSERT_TRUE(discord.waitForFrames(2));
    EXPECT_EQ(discord.frames()[0].opcode, handshakeOpcode);
    EXPECT_EQ(parsed(discord.frames()[1])["args"]["activity"]["details"], "сразу");
}

TEST_F(DiscordConnectionTest, ClearClosesOnceAndTheNextRequestLogsInAgain) {
    DiscordConnection connection(settings, quick);
    connection.close();  // nothing open: nothing happens

    testsupport::FakeDiscord discord;
    connection.discordSet(presence("a"));
    ASSERT_TRUE(discord.waitForFrames(2));
    connection.close();
    connection.close();
    ASSERT_TRUE(discord.waitForDisconnects(1));
    EXPECT_EQ(discord.frames().size(), 2u) << "no frame is sent before closing";

    connection.discordSet(presence("b"));
    ASSERT_TRUE(discord.waitForFrames(4));
    std::vector<testsupport::FakeDiscordFrame> frames = discord.frames();
    EXPECT_EQ(frames[2].opcode, handshakeOpcode);
    EXPECT_EQ(frames[2].connection, 2);
    EXPECT_EQ(discord.connections(), 2);
    EXPECT_EQ(discord.disconnects(), 1);
}

TEST_F(DiscordConnectionTest, ADiscordRestartedWhileConnectedIsFoundAgain) {
    DiscordConnection connection(settings, quick);
    {
        testsupport::FakeDiscord before;
        connection.discordSet(presence("до"));
        ASSERT_TRUE(before.waitForFrames(2));
    }
    testsupport::FakeDiscord after;
    // The first command after the restart meets the old connection, cannot be written and
    // closes it; the request after it logs in anew.
    connection.discordSet(presence("потеряно"));
    connection.discordSet(presence("после"));
    ASSERT_TRUE(after.waitForFrames(2));
    std::vector<testsupport::FakeDiscordFrame> frames = after.frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].opcode, handshakeOpcode);
    EXPECT_EQ(parsed(frames[1])["args"]["activity"]["details"], "после");
}

TEST_F(DiscordConnectionTest, ADiscordThatDoesNotAnswerCostsOneReplyLimitAndTheConnection) {
    struct Case {
        const char* name;
        bool answersHandshake;
        std::vector<std::int32_t> opcodesAfterTwoRequests;
    };
    const Case cases[] = {
        {"silent from the start", false, {handshakeOpcode, handshakeOpcode}},
        {"silent after the handshake",
         true,
         {handshakeOpcode, commandOpcode, handshakeOpcode, commandOpcode}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FakeDiscord discord(answering(c.answersHandshake, false));
        // The silence costs each request the reply limit: one a busy machine's answered
        // handshake never reaches.
        DiscordConnection connection(settings, {300ms, 50ms, 1s});
        ASSERT_TRUE(twoRequestsAtOnceFinish(connection));
        ASSERT_TRUE(discord.waitForDisconnects(2));
        std::vector<std::int32_t> opcodes;
        for (const testsupport::FakeDiscordFrame& frame : discord.frames()) {
            opcodes.push_back(frame.opcode);
        }
        EXPECT_EQ(opcodes, c.opcodesAfterTwoRequests);
    }
}

TEST_F(DiscordConnectionTest, CloseEndsAPendingReadAtOnce) {
    struct Case {
        const char* name;
        bool answersHandshake;
        std::size_t framesBeforeTheRead;
    };
    const Case cases[] = {
        {"waiting for the handshake's reply", false, 1},
        {"waiting for the command's reply", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FakeDiscord discord(answering(c.answersHandshake, false));
        DiscordConnection connection(settings, quick);
        std::future<void> request =
            std::async(std::launch::async, [&] { connection.discordSet(presence("a")); });
        ASSERT_TRUE(discord.waitForFrames(c.framesBeforeTheRead));
        connection.close();
        // The reply limit is a minute; only the close can end the read this soon.
        ASSERT_TRUE(finishes(request));
        EXPECT_TRUE(discord.waitForDisconnects(1));
        EXPECT_EQ(discord.frames().size(), c.framesBeforeTheRead);
    }
}

TEST_F(DiscordConnectionTest, ADiscordThatHangsUpMidReadDoesNotHoldTheRequest) {
    testsupport::FakeDiscordOptions hangingUp;
    hangingUp.hangUpAfterFrames = 2;
    testsupport::FakeDiscord discord(hangingUp);
    DiscordConnection connection(settings, quick);
    std::future<void> request =
        std::async(std::launch::async, [&] { connection.discordSet(presence("a")); });
    ASSERT_TRUE(finishes(request));
    // The failed read is ignored; the next command cannot be written, and the one after it
    // logs in again.
    connection.discordSet(presence("b"));
    connection.discordSet(presence("c"));
    ASSERT_TRUE(discord.waitForFrames(4));
    std::vector<testsupport::FakeDiscordFrame> frames = discord.frames();
    EXPECT_EQ(frames[2].connection, 2);
    EXPECT_EQ(frames[2].opcode, handshakeOpcode);
    EXPECT_EQ(parsed(frames.back())["args"]["activity"]["details"], "c");
}

TEST_F(DiscordConnectionTest, ConcurrentRequestsLogInOnceAndNeverInterleaveFrames) {
    testsupport::FakeDiscord discord;
    DiscordConnection connection(settings, quick);
    constexpr int requests = 8;
    std::vector<std::thread> threads;
    for (int i = 0; i < requests; ++i) {
        threads.emplace_back(
            [&connection, i] { connection.discordSet(presence(std::to_string(i))); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    ASSERT_TRUE(discord.waitForFrames(requests + 1));
    std::vector<testsupport::FakeDiscordFrame> frames = discord.frames();
    ASSERT_EQ(frames.size(), std::size_t{requests + 1});
    EXPECT_EQ(frames[0].opcode, handshakeOpcode);
    std::set<std::string> details;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].opcode, commandOpcode);
        EXPECT_EQ(frames[i].connection, 1);
        details.insert(parsed(frames[i])["args"]["activity"]["details"].get<std::string>());
    }
    EXPECT_EQ(details.size(), std::size_t{requests});
}

TEST_F(DiscordConnectionTest, RepliesLongerThanOneReadDoNotPileUp) {
    // Each reply is far longer than the one read of 512 bytes; left unread, they would fill the
    // channel within a few dozen requests and stall Discord's side.
    testsupport::FakeDiscordOptions verbose;
    verbose.answerPadding = 16 * 1024;
    testsupport::FakeDiscord discord(verbose);
    // Piled up, the replies would stall the fake's writes, and the frames would never all
    // arrive; the reply limit is no part of that, so it is one no request meets by chance.
    DiscordConnection connection(settings, quick);
    constexpr int requests = 40;
    for (int i = 0; i < requests; ++i) {
        connection.discordSet(presence(std::to_string(i)));
    }
    ASSERT_TRUE(discord.waitForFrames(requests + 1));
    EXPECT_EQ(discord.connections(), 1);
    EXPECT_EQ(parsed(discord.frames().back())["args"]["activity"]["details"],
              std::to_string(requests - 1));
}

}  // namespace
}  // namespace velmora
