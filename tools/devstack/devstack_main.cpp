// The local demo machine for scripts/run, until SIGINT or SIGTERM: usage
//   velmora-devstack STATE_FOLDER
// The community service listens on https://127.0.0.1:8443 (the dev build's siteBaseURL), its game
// servers on UDP 127.0.0.1:27016 and on. The service's CA goes to STATE_FOLDER/ca.pem (the dev
// build's extraCaFile), the launcher's environment to STATE_FOLDER/launcher.env (NAME=value
// lines), and STATE_FOLDER/ready appears once everything answers. It prints what the launcher
// does on the machine: each Discord activity, each game start and stop, each launch report.
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "demo_machine.hpp"
#include "discord/ipc_frame.hpp"
#include "platform/processes.hpp"
#include "velmora/build_settings.hpp"

namespace {

using namespace velmora;

// The dev build looks for the site at this port, so changing it here alone leaves the launcher
// asking where nobody listens.
constexpr std::uint16_t sitePort = 8443;
constexpr std::uint16_t firstQueryPort = 27016;
// Loopback answers in well under a millisecond; a small delay gives the demo a visible ping.
constexpr std::chrono::milliseconds queryDelay{25};

// Taken only inside say(), so a line from the Discord callback and a line from watch() cannot run
// into each other when they come from different threads.
std::mutex outputLock;

// std::endl flushes after each line, so a reader of a pipe or log sees an event when it happens
// and not when a buffer fills.
void say(const std::string& line) {
    std::lock_guard lock(outputLock);
    std::cout << line << std::endl;
}

// Gives an empty string for a value that is not an object, a missing key or a value of another
// type, so callers can hand it unparsed input. The key is looked up before it is indexed because
// operator[] on a const object requires it to exist.
std::string text(const nlohmann::json& object, const char* key) {
    return object.is_object() && object.contains(key) && object[key].is_string()
               ? object[key].get<std::string>()
               : std::string();
}

void describeDiscordFrame(const testsupport::FakeDiscordFrame& frame) {
    // With exceptions turned off, bad JSON comes back as a discarded value, which text() reads as
    // having no fields.
    nlohmann::json payload = nlohmann::json::parse(frame.payload, nullptr, false);
    if (frame.opcode == handshakeOpcode) {
        say("discord: the launcher connected as application " + text(payload, "client_id"));
        return;
    }
    // Other commands and unreadable payloads are told by size alone; the fields below belong to
    // SET_ACTIVITY.
    if (payload.is_discarded() || text(payload, "cmd") != "SET_ACTIVITY") {
        say("discord: a frame of " + std::to_string(frame.payload.size()) + " bytes");
        return;
    }
    const nlohmann::json activity = payload["args"].value("activity", nlohmann::json::object());
    // The image name sits one level deeper, under "assets"; an activity without assets yields null
    // there, and text() makes that an empty name.
    std::string line = "discord: " + text(activity, "details") + " | " + text(activity, "state") +
                       " | image " +
                       text(activity.value("assets", nlohmann::json()), "large_image");
    if (activity.contains("timestamps")) {
        line +=
            " | since " + activity["timestamps"].value("start", nlohmann::json(0)).dump() + " ms";
    }
    say(line);
}

// A body that is not a JSON object still gets its line, with an empty account, because text()
// never throws on it.
void describeReport(const testsupport::RecordedRequest& request) {
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    bool tokenMatches = text(body, "token") == generated::reportToken;
    say("report: " + request.method + " " + request.path + " from Steam account " +
        text(body, "steamid") + (tokenMatches ? " (token accepted)" : " (wrong token)"));
}

void describeGame(const testsupport::StandInRecord& game) {
    std::string line = "game: started " + game.program;
    for (const std::string& argument : game.arguments) {
        line += " " + argument;
    }
    say(line + " (process " + std::to_string(game.processId) + ")");
}

// Matches the number among processes of this name only, so a process number taken over by another
// program does not count as the game.
bool running(std::uint64_t processId) {
    for (std::uint32_t id : platform::processIdsNamed("DayZ_x64.exe")) {
        if (id == processId) {
            return true;
        }
    }
    return false;
}

// Writes beside the target and renames over it, so a script waiting for the file finds either no
// new file or a complete one.
void writeLauncherEnvironment(const devstack::DemoMachine& demo,
                              const std::filesystem::path& file) {
    std::filesystem::path pending = file;
    pending += ".part";
    {
        // The stream lives in its own block so that it is flushed and closed before the rename.
        std::ofstream out(pending, std::ios::trunc);
        for (const auto& [name, value] : demo.launcherEnvironment()) {
            out << name << "=" << value << "\n";
        }
    }
    std::filesystem::rename(pending, file);
}

// Reports what changed since the last look, until a stop signal comes.
void watch(devstack::DemoMachine& demo, const sigset_t& stopSignals) {
    // Index of the first request not yet looked at. With 5 seen and 7 recorded, the loop handles
    // items 5 and 6 and leaves 7 here, which relies on the recorded list only growing.
    std::size_t reportsSeen = 0;
    std::optional<std::uint64_t> game;
    const timespec tick{0, 250'000'000};
    // A timeout returns -1 and runs one look, so the machine is polled about four times a second;
    // a stop signal returns its positive number and ends the loop. This needs the signals blocked
    // beforehand, as main() does.
    while (sigtimedwait(&stopSignals, nullptr, &tick) < 0) {
        std::vector<testsupport::RecordedRequest> requests = demo.community().requests();
        for (; reportsSeen < requests.size(); ++reportsSeen) {
            if (requests[reportsSeen].path == "/api/launcher/report") {
                describeReport(requests[reportsSeen]);
            }
        }
        std::optional<testsupport::StandInRecord> started = demo.startedGame();
        // Zero stands for "no game announced". Process 4242 is announced once, since afterwards
        // the numbers are equal; when it ends, the other branch reports it and resets. The
        // running() test then keeps a record still naming 4242 from being announced again.
        if (started && started->processId != game.value_or(0) && running(started->processId)) {
            describeGame(*started);
            game = started->processId;
        } else if (game && !running(*game)) {
            say("game: stopped (process " + std::to_string(*game) + ")");
            game.reset();
        }
    }
}

}  // namespace

// Exits with 2 for wrong usage, EXIT_FAILURE when an exception ends the demo, and EXIT_SUCCESS
// after a stop signal.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: velmora-devstack STATE_FOLDER\n";
        return 2;
    }
    // Blocked before any thread starts, so every thread leaves the stop signals to watch().
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    // SIGHUP is included so that closing the terminal also ends in an orderly stop.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&stopSignals, signal);
    }
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const std::filesystem::path state = argv[1];
    try {
        std::filesystem::create_directories(state);
        // A marker left by an earlier run would tell a waiting script that the machine is up
        // before it is.
        std::filesystem::remove(state / "ready");
        devstack::DemoOptions options;
        options.stateFolder = state;
        options.sitePort = sitePort;
        options.firstQueryPort = firstQueryPort;
        options.queryDelay = queryDelay;
        options.onDiscordFrame = describeDiscordFrame;
        devstack::DemoMachine demo(std::move(options));
        writeLauncherEnvironment(demo, state / "launcher.env");
        // An empty file is enough, as its existence is the signal. It comes after the environment
        // file, so whoever sees it can already read that.
        std::ofstream(state / "ready").close();
        say("devstack: community service at " + demo.siteUrl() + " (CA " + demo.caFile().string() +
            "), game servers on UDP 127.0.0.1:" + std::to_string(firstQueryPort) + " and on");
        say("devstack: Steam signed in as " + std::string(devstack::demoPersonaName) + " (" +
            std::string(devstack::demoSteamId) + "), the game at " +
            demo.gameExecutable().string() + ", Discord at " + demo.discord().endpoint());
        say("devstack: the launcher's environment is in " + (state / "launcher.env").string() +
            "; Ctrl+C stops everything");
        watch(demo, stopSignals);
        // The marker goes while the services still run; the demo itself is torn down on leaving
        // the try block.
        std::filesystem::remove(state / "ready");
        std::filesystem::remove(state / "launcher.env");
    } catch (const std::exception& failure) {
        // The error_code overload keeps a failed removal from throwing out of the handler and
        // hiding the first failure.
        std::error_code ignored;
        std::filesystem::remove(state / "ready", ignored);
        std::cerr << "devstack: the demo did not start (is port " << sitePort << " or "
                  << firstQueryPort << " and on in use?): " << failure.what() << std::endl;
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
