/*
 * Drives the bound App methods against a fake Discord, once with services wired by hand and once
 * through the command line. A set request opens the connection if none is open and sends a
 * handshake before the command, so a login with its first activity arrives as two frames. The
 * tests wait for those frames before going on, as the fake receives them on its own time.
 */
#include "app/discord_services.hpp"

#include <sstream>
#include <velmora/build_settings.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "cli.hpp"
#include "community_options.hpp"
#include "discord/ipc_frame.hpp"
#include "fake_discord.hpp"
#include "isolated_discord_folder.hpp"

namespace velmora {
namespace {

using namespace std::chrono_literals;

TEST(DiscordServices, BoundMethodsAndTheShutDownCloseShareOneConnection) {
    testsupport::IsolatedDiscordFolder folder;
    testsupport::FakeDiscord discord;
    AppServices services;
    addDiscordServices(services,
                       {"1234567890123456789", "https://127.0.0.1:9/d", "https://127.0.0.1:9"},
                       {300ms, 50ms, 60s});
    App app(services);

    app.SetDiscordActivity({"a", "", "", "", "", "", 0});
    ASSERT_TRUE(discord.waitForFrames(2));
    app.ClearDiscordActivity();
    ASSERT_TRUE(discord.waitForDisconnects(1));

    app.SetDiscordActivity({"b", "", "", "", "", "", 0});
    // The fake counts frames across connections: two from before the clear, then a new handshake
    // and the second activity.
    ASSERT_TRUE(discord.waitForFrames(4));
    EXPECT_EQ(discord.connections(), 2);
    services.closeDiscord();  // what App::shutdown calls
    // Also a running total: the clear's disconnect plus the one from closeDiscord.
    EXPECT_TRUE(discord.waitForDisconnects(2));
}

// What an admin sees with a Discord listener running: the command line's call reaches it with
// the build's application id and links, the site link following --site.
TEST(DiscordServices, TheCommandLineSendsTheActivityToDiscord) {
    testsupport::IsolatedDiscordFolder folder;
    testsupport::FakeDiscord discord;
    std::ostringstream out, err;
    ASSERT_EQ(cli::run({"--site", "https://127.0.0.2:9443", "call", "SetDiscordActivity",
                        R"({"details":"На сервере","state":"Chernarus","startTs":1700000000})"},
                       out, err, cli::communityServicesFor),
              0)
        << err.str();
    // The bound method returns no value, which the command line prints as JSON null.
    EXPECT_EQ(out.str(), "null\n");

    ASSERT_TRUE(discord.waitForFrames(2));
    std::vector<testsupport::FakeDiscordFrame> frames = discord.frames();
    nlohmann::json handshake = nlohmann::json::parse(frames[0].payload);
    EXPECT_EQ(frames[0].opcode, handshakeOpcode);
    EXPECT_EQ(handshake["client_id"], std::string(generated::discordAppID));
    nlohmann::json activity = nlohmann::json::parse(frames[1].payload)["args"]["activity"];
    EXPECT_EQ(activity["details"], "На сервере");
    // startTs is in seconds and Discord gets milliseconds: 1700000000 becomes 1700000000000.
    EXPECT_EQ(activity["timestamps"]["start"], 1700000000000);
    EXPECT_EQ(activity["buttons"][0]["url"], std::string(generated::discordInviteURL));
    EXPECT_EQ(activity["buttons"][1]["url"], "https://127.0.0.2:9443/");
}

}  // namespace
}  // namespace velmora
