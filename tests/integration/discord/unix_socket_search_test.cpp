// Where Linux looks for the Discord client's socket. Windows has the one fixed pipe name, which
// the other Discord tests use.
#include <array>
#include <map>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "discord/discord_connection.hpp"
#include "fake_discord.hpp"
#include "isolated_discord_folder.hpp"
#include "platform/discord_ipc.hpp"
#include "platform/environment_variables.hpp"

namespace velmora {
namespace {

using namespace std::chrono_literals;

const DiscordSettings settings{"1234567890123456789", "https://127.0.0.1:9/d",
                               "https://127.0.0.1:9"};
const DiscordPresence presence{"здесь", "", "", "", "", "", 0};

// All four have to be under the test's control: one left over from the machine, say
// XDG_RUNTIME_DIR, would win over a case that sets only TEMP.
constexpr std::array<const char*, 4> folderVariables{"XDG_RUNTIME_DIR", "TMPDIR", "TMP", "TEMP"};

// Sets the four variables for the lifetime of the object and puts them back afterwards.
class FolderVariables {
  public:
    // Goes through all four names, not just those in `values`; a name missing there is passed on
    // as nullopt, which is distinct from a variable set to an empty string.
    explicit FolderVariables(const std::map<std::string, std::string>& values) {
        for (const char* name : folderVariables) {
            // Has to be read before the call below replaces it, or the destructor would put back
            // the case's value.
            previous_[name] = platform::environmentVariable(name);
            auto value = values.find(name);
            platform::setEnvironmentVariable(
                name, value == values.end() ? std::nullopt : std::optional(value->second));
        }
    }
    ~FolderVariables() {
        for (const auto& [name, value] : previous_) {
            platform::setEnvironmentVariable(name, value);
        }
    }
    // A copy would restore the variables a second time, possibly over values set since.
    FolderVariables(const FolderVariables&) = delete;
    FolderVariables& operator=(const FolderVariables&) = delete;

  private:
    // nullopt marks a variable that had no value before, so it is not put back as an empty one.
    std::map<std::string, std::optional<std::string>> previous_;
};

TEST(UnixSocketSearch, LooksInTheFirstTemporaryFolderThatIsSet) {
    struct Case {
        std::map<std::string, std::string> variables;
        std::string folder;
    };
    // Neighbouring rows pin the order XDG_RUNTIME_DIR, TMPDIR, TMP, TEMP. The third shows that an
    // empty variable is passed over like an unset one, the last that /tmp is used when none is
    // set.
    const Case cases[] = {
        {{{"XDG_RUNTIME_DIR", "/run/user/1000"}, {"TMPDIR", "/var/tmp"}}, "/run/user/1000"},
        {{{"TMPDIR", "/var/tmp"}, {"TMP", "/tmp/a"}}, "/var/tmp"},
        {{{"XDG_RUNTIME_DIR", ""}, {"TMP", "/tmp/a"}, {"TEMP", "/tmp/b"}}, "/tmp/a"},
        {{{"TEMP", "/tmp/b"}}, "/tmp/b"},
        {{}, "/tmp"},
    };
    for (const Case& c : cases) {
        FolderVariables set(c.variables);
        std::vector<std::string> endpoints = platform::discordIpcEndpoints();
        ASSERT_FALSE(endpoints.empty());
        EXPECT_EQ(endpoints.front(), c.folder + "/discord-ipc-0");
        // The later candidates, subfolders included, must stay in the chosen folder; the search
        // does not go on to the next variable's.
        for (const std::string& endpoint : endpoints) {
            EXPECT_TRUE(endpoint.starts_with(c.folder + "/")) << endpoint;
        }
    }
}

TEST(UnixSocketSearch, FindsSandboxedClientsUnderAnyOfTheTenNumbers) {
    struct Case {
        std::string subfolder;
        int number;
    };
    // The plain folder is tried with both ends of the number range, 0 and 9; the sandbox
    // subfolders take one number each.
    const Case cases[] = {
        {"", 0},
        {"", 9},
        {"app/com.discordapp.Discord", 0},
        {".flatpak/com.discordapp.Discord/xdg-run", 3},
        {"snap.discord", 1},
        {"app/dev.vencord.Vesktop", 0},
        {".flatpak/dev.vencord.Vesktop/xdg-run", 5},
    };
    for (const Case& c : cases) {
        // Declared first in the loop body, so it is destroyed last, after the connection and the
        // fake that use it.
        testsupport::IsolatedDiscordFolder folder;
        std::filesystem::path where = folder.folder();
        if (!c.subfolder.empty()) {
            where /= c.subfolder;
        }
        where /= "discord-ipc-" + std::to_string(c.number);
        SCOPED_TRACE(where.string());
        testsupport::FakeDiscordOptions options;
        // The fake listens here alone: {"snap.discord", 1} gives snap.discord/discord-ipc-1 inside
        // the isolated folder.
        options.endpoint = where.string();
        testsupport::FakeDiscord discord(options);
        DiscordConnection connection(settings, {300ms, 50ms, 60s});
        connection.discordSet(presence);
        // The handshake and the command: the socket was found and the login answered.
        EXPECT_TRUE(discord.waitForFrames(2));
    }
}

TEST(UnixSocketSearch, AStaleSocketIsRetriedUntilDiscordListensOnIt) {
    testsupport::IsolatedDiscordFolder folder;
    const std::string endpoint = platform::discordIpcEndpoints().front();
    // A socket file that nobody listens on, as a Discord that crashed leaves behind.
    int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // copy adds no terminator; the zeroed struct and the limit of one byte less than the array
    // supply it.
    endpoint.copy(address.sun_path, sizeof address.sun_path - 1);
    // bind creates the socket file and the close below leaves it there. As listen is never called,
    // a connect to it is refused.
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    // The 20 s open budget far outlasts the fake's 300 ms delay, so the request is still retrying,
    // every 50 ms, when the listener appears.
    DiscordConnection connection(settings, {20s, 50ms, 60s});
    testsupport::FakeDiscordOptions late;
    late.startDelay = 300ms;
    testsupport::FakeDiscord restarted(late);
    connection.discordSet(presence);
    EXPECT_TRUE(restarted.waitForFrames(2));
}

}  // namespace
}  // namespace velmora
