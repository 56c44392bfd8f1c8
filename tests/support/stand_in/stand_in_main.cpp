// Writes what it was started with (its name, each argument, its working folder) as JSON to the
// file that VELMORA_STAND_IN_RECORD names, then exits; with the arguments `--stay N` it first
// stays for N seconds at most, as a running game does until it is stopped.
#include <chrono>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/utf8.hpp"
#include "platform/command_line.hpp"
#include "platform/environment_variables.hpp"
#include "platform/executable_path.hpp"
#include "platform/write_file_atomically.hpp"
#include "stand_in.hpp"

int main(int argc, char** argv) {
    using namespace velmora;
    std::vector<std::string> arguments = platform::commandLineArguments(argc, argv);
    if (std::optional<std::string> file =
            platform::environmentVariable(testing::standInRecordVariable)) {
        Result<std::filesystem::path> self = platform::executablePath();
        nlohmann::json record = {
            {"program", self ? pathToUtf8(self->filename()) : std::string()},
            {"arguments", arguments},
            {"workingFolder", pathToUtf8(std::filesystem::current_path())},
        };
        // Written whole or not at all, so a test that polls never reads half a record.
        (void)platform::writeFileAtomically(pathFromUtf8(*file), record.dump());
    }
    if (arguments.size() == 2 && arguments[0] == "--stay") {
        std::this_thread::sleep_for(std::chrono::seconds(std::stoi(arguments[1])));
    }
    return 0;
}
