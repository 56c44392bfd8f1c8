// Writes what it was started with (its name, each argument, its working folder, its process id)
// as JSON to the file that VELMORA_STAND_IN_RECORD names, then exits; with the arguments
// `--stay N`, or with VELMORA_STAND_IN_STAY set to N, it first stays for N seconds at most, as a
// running game does until it is stopped.
// Playing the Steam client while VELMORA_STAND_IN_GAME names the game, it hands a launch of DayZ
// (`-applaunch 221100 ARGUMENTS`) on as Steam does: it starts the game with the ARGUMENTS in the
// game's folder, records nothing itself and exits.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/utf8.hpp"
#include "platform/command_line.hpp"
#include "platform/current_process.hpp"
#include "platform/environment_variables.hpp"
#include "platform/executable_path.hpp"
#include "platform/start_process.hpp"
#include "platform/write_file_atomically.hpp"
#include "stand_in.hpp"

namespace {

using namespace velmora;

// What follows `-applaunch 221100`, or nothing when the arguments launch no DayZ.
std::optional<std::vector<std::string>> dayzLaunch(const std::vector<std::string>& arguments) {
    auto at = std::find(arguments.begin(), arguments.end(), "-applaunch");
    if (at == arguments.end() || std::next(at) == arguments.end() || *std::next(at) != "221100") {
        return std::nullopt;
    }
    return std::vector<std::string>(at + 2, arguments.end());
}

int seconds(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

void record(const std::vector<std::string>& arguments) {
    std::optional<std::string> file =
        platform::environmentVariable(testsupport::standInRecordVariable);
    if (!file) {
        return;
    }
    Result<std::filesystem::path> self = platform::executablePath();
    nlohmann::json record = {
        {"program", self ? pathToUtf8(self->filename()) : std::string()},
        {"arguments", arguments},
        {"workingFolder", pathToUtf8(std::filesystem::current_path())},
        {"processId", platform::currentProcessId()},
    };
    // Written whole or not at all, so a test that polls never reads half a record.
    (void)platform::writeFileAtomically(pathFromUtf8(*file), record.dump());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments = platform::commandLineArguments(argc, argv);
    if (std::optional<std::string> game =
            platform::environmentVariable(testsupport::standInGameVariable)) {
        if (std::optional<std::vector<std::string>> handedOn = dayzLaunch(arguments)) {
            std::filesystem::path program = pathFromUtf8(*game);
            return platform::startDetached(program, program.parent_path(), *handedOn) ? 0 : 1;
        }
    }
    record(arguments);
    int stay = 0;
    if (arguments.size() == 2 && arguments[0] == "--stay") {
        stay = seconds(arguments[1]);
    } else if (std::optional<std::string> variable =
                   platform::environmentVariable(testsupport::standInStayVariable)) {
        stay = seconds(*variable);
    }
    std::this_thread::sleep_for(std::chrono::seconds(stay));
    return 0;
}
